#include "http_service.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

#include "fair_line.h"
#include "guarded_server.h"
#include "host/page_address.h"
#include "passwords.h"
#include "record_keys.h"
#include "record_rules.h"
#include "request_bodies.h"
#include "sessions.h"
#include "setup_code.h"
#include "store.h"
#include "terminal_text.h"

namespace kiosk::config_service {
namespace {

using Json = nlohmann::ordered_json;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

void reply(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

// Every answer but a success body is a JSON string the page can show as it is.
void reply_text(httplib::Response& res, int status, const std::string& text) { reply(res, status, Json(text)); }

constexpr const char* kNoSessionText =
    "Sauvegarde refusée : le mot de passe d'administration n'a pas été validé pour cette session";
constexpr const char* kSetupCodeNeededText =
    "Code d'installation requis : un administrateur l'obtient sur la borne avec « kiosk-config-service "
    "--setup-code »";
constexpr const char* kSessionEndedText =
    "Sauvegarde refusée : la session a expiré, veuillez rentrer de nouveau le mot de passe";

// The identifier of PUT /configuration/{id}; empty for any other path.
std::string saved_record_id(const std::string& path) {
  const std::string prefix = "/configuration/";
  if (path.rfind(prefix, 0) != 0) return {};
  const std::string id = path.substr(prefix.size());
  return id.find('/') == std::string::npos ? id : std::string();
}

// Every body is bounded before it is read: its length given up front (no chunks), within the
// cap, and as it is (no compression to expand). Methods the library reads a body for must
// give the length.
std::optional<Problem> body_framing_problem(const httplib::Request& req) {
  if (req.has_header("Transfer-Encoding"))
    return problem(411, "Le corps de la requête doit être envoyé d'un bloc, avec sa longueur (Content-Length)");
  const bool reads_body = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "PRI";
  if (!req.has_header("Content-Length")) {
    if (reads_body) return problem(411, "La longueur du corps de la requête (Content-Length) est obligatoire");
    return std::nullopt;
  }
  if (req.get_header_value_count("Content-Length") != 1) return problem(400, "Content-Length donné plusieurs fois");
  const std::string length = req.get_header_value("Content-Length");
  std::uint64_t bytes = 0;
  const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), bytes);
  if (error == std::errc::result_out_of_range) return problem(413, kTooLargeText);
  if (length.empty() || error != std::errc() || end != length.data() + length.size())
    return problem(400, "Content-Length invalide");
  if (bytes > kMaxBodyBytes) return problem(413, kTooLargeText);
  const std::string encoding = lower(req.get_header_value("Content-Encoding"));
  if (req.has_header("Content-Encoding") && encoding != "identity")
    return problem(415, "Le corps de la requête ne doit pas être compressé");
  return std::nullopt;
}

class Service {
 public:
  Service(Store& store, ServiceSettings settings) : store_(store), settings_(std::move(settings)) {}

  bool host_allowed(const httplib::Request& req) const {
    const std::string host = lower(req.get_header_value("Host"));
    const std::string port = ":" + std::to_string(settings_.port);
    return host == "127.0.0.1" + port || host == "localhost" + port;
  }

  bool origin_allowed(const std::string& origin) const {
    const auto& list = settings_.allowed_origins;
    return std::find(list.begin(), list.end(), origin) != list.end();
  }

  // Runs before any body byte is read: a request naming another host (a rebound DNS name),
  // coming from a foreign page, framing its body in a way that cannot be bounded first, or
  // saving without an open session is answered at once, and its connection closed.
  bool refuse_before_body(const httplib::Request& req, httplib::Response& res) {
    if (!host_allowed(req)) return refuse(res, 403, "Hôte non autorisé");
    if (req.has_header("Origin") && !origin_allowed(req.get_header_value("Origin")))
      return refuse(res, 403, "Origine non autorisée");
    if (auto framing = body_framing_problem(req)) return refuse(res, framing->status, framing->text);
    if (req.method == "PUT") {
      const std::string id = saved_record_id(req.path);
      if (id.empty()) return false;  // no such route: 404 without reading
      if (auto known = known_record(id); !known) return refuse(res, known.error());
      if (auto session = open_session(req, id); !session) {
        // Using a session writes its time: on a full or failing disk the save fails there.
        if (session.error().status == 500) return refuse(res, save_not_stored(session.error()));
        if (session.error().status == 401)
          res.set_header("WWW-Authenticate", req.has_header("Authorization")
                                                 ? "Bearer realm=\"kioskadmin\", error=\"invalid_token\""
                                                 : "Bearer realm=\"kioskadmin\"");
        return refuse(res, session.error());
      }
    }
    return false;
  }

  void add_cors_headers(const httplib::Request& req, httplib::Response& res) const {
    res.set_header("Vary", "Origin");
    if (!req.has_header("Origin") || !host_allowed(req)) return;
    const std::string origin = req.get_header_value("Origin");
    if (origin_allowed(origin)) res.set_header("Access-Control-Allow-Origin", origin);
  }

  void preflight(const httplib::Request& req, httplib::Response& res) const {
    if (!req.has_header("Origin")) {
      reply_text(res, 400, "Requête de vérification CORS sans origine");
      return;
    }
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, PUT, POST, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Content-Type, Authorization");
    res.set_header("Access-Control-Max-Age", "600");
    if (req.get_header_value("Access-Control-Request-Private-Network") == "true")
      res.set_header("Access-Control-Allow-Private-Network", "true");
  }

  void get_configuration(const httplib::Request&, httplib::Response& res) {
    const auto record = store_.record();
    if (!record) return fail(res, record.error());
    if (!*record) return reply_text(res, 500, "Aucune configuration enregistrée");
    res.status = 200;
    res.set_content((*record)->json, "application/json; charset=utf-8");
  }

  void put_configuration(const httplib::Request& req, httplib::Response& res) {
    auto body = json_object_body(req.get_header_value("Content-Type"), req.body);
    if (!body) return fail(res, body.error());
    const std::string id = req.matches[1];
    auto record = record_to_save(std::move(*body), id);
    if (!record) return fail(res, record.error());
    const bool first_connection = (*record)[record_key::firstConnection].get<bool>();
    auto saved = store_.replace_record({id, record->dump()}, first_connection);
    if (!saved) return fail(res, saved.error().status == 500 ? save_not_stored(saved.error()) : saved.error());
    reply(res, 200, *record);
  }

  void create_password(const httplib::Request& req, httplib::Response& res) {
    const auto request = password_request(req);
    if (!request) return fail(res, request.error());
    const std::string& id = request->id;
    const std::string& password = request->password;
    // Hashing takes 64 MiB for a moment: one at a time.
    FairLine::Turn turn(hashing_line_);
    // Checked before hashing too, so a refused request costs no hashing.
    const auto existing = store_.password_hash(id);
    if (!existing) return fail(res, existing.error());
    if (*existing) return fail(res, password_already_set());
    // While a setup code waits (after the installation or a reset), only who can read it may
    // create the password: 428 tells the page to ask for it.
    const auto waiting = waiting_setup_code(settings_.data_dir);
    if (!waiting) return fail(res, waiting.error());
    if (*waiting) {
      if (!request->setup_code) return reply_text(res, 428, kSetupCodeNeededText);
      if (!setup_code_matches(**waiting, *request->setup_code)) {
        std::this_thread::sleep_for(pause_after_wrong_guess(std::numeric_limits<std::int64_t>::max()));
        return reply_text(res, 403, "Code d'installation incorrect");
      }
    }

    const auto hash = hash_password(password);
    if (!hash) return fail(res, hash.error());
    const auto created = store_.create_password(id, *hash);
    if (!created) return fail(res, created.error());
    if (*waiting) forget_setup_code(settings_.data_dir);
    start_session(res, 201, id);
  }

  void check_password(const httplib::Request& req, httplib::Response& res) {
    const auto request = password_request(req);
    if (!request) return fail(res, request.error());
    const std::string& id = request->id;
    const std::string& password = request->password;
    // Every check is verified, one at a time in the order they came: the right password waits
    // only for the checks sent before it, and is never turned away however many wrong ones
    // came; the pause after a wrong one, held in the line, bounds the guesses of everybody.
    FairLine::Turn turn(hashing_line_);
    const auto hash = store_.password_hash(id);
    if (!hash) return fail(res, hash.error());
    if (!*hash) return reply_text(res, 409, "Aucun mot de passe d'administration n'est encore créé");

    auto stored_backoff = store_.backoff(id);
    if (!stored_backoff) return fail(res, stored_backoff.error());
    Backoff backoff = *stored_backoff;
    if (password_matches(**hash, password)) {
      if (backoff.failures != 0) {
        if (auto reset = store_.set_backoff(id, Backoff{}); !reset) return fail(res, reset.error());
      }
      return start_session(res, 200, id);
    }
    backoff.failures += 1;
    if (auto counted = store_.set_backoff(id, backoff); !counted) return fail(res, counted.error());
    std::this_thread::sleep_for(pause_after_wrong_guess(backoff.failures));
    reply_text(res, 403, "Mot de passe incorrect");
  }

 private:
  // A full disk or a failing file: the transaction is rolled back, the old record stays.
  static Problem save_not_stored(Problem failure) {
    failure.text =
        "La configuration n'a pas pu être enregistrée (écriture impossible sur le disque) ; la "
        "configuration précédente est conservée";
    return failure;
  }

  // A problem's answer; what the system reported goes to the log only.
  static void fail(httplib::Response& res, const Problem& problem) {
    if (!problem.detail.empty()) std::cerr << "kiosk-config-service: " << problem.detail << std::endl;
    reply(res, problem.status, answer_body(problem));
  }

  static bool refuse(httplib::Response& res, int status, const std::string& text) {
    return refuse(res, problem(status, text));
  }
  static bool refuse(httplib::Response& res, const Problem& problem) {
    fail(res, problem);
    // What the client still sends is never read: the connection ends with this answer.
    res.set_header("Connection", "close");
    GuardedServer::close_connection_after_answer();
    return true;
  }

  // The session a save presents (`Authorization: Bearer <token>`), used now; 401 without one.
  Result<void> open_session(const httplib::Request& req, const std::string& id) {
    const auto token = bearer_token(req.get_header_value("Authorization"));
    if (!token) return problem(401, kNoSessionText);
    const auto open = store_.use_session(id, session_hash(*token), now_seconds(), kSessionIdleSeconds);
    if (!open) return open.error();
    if (!*open) return problem(401, kSessionEndedText);
    return {};
  }

  // A new session for the record `id`, its token in the answer's body (the only place it is
  // ever written).
  void start_session(httplib::Response& res, int status, const std::string& id) {
    const NewSession session = new_session();
    if (auto kept = store_.add_session(id, session.hash, now_seconds(), kSessionIdleSeconds, kMaxSessions); !kept)
      return fail(res, kept.error());
    reply(res, status, Json{{"token", session.token}});
  }

  Result<void> known_record(const std::string& id) {
    const auto known = store_.has_record(id);
    if (!known) return known.error();
    if (!*known) return unknown_record(id);
    return {};
  }

  // The shared start of both password requests: well formed, naming the record. Records are
  // never removed while serving, so the check needs no lock.
  Result<PasswordRequest> password_request(const httplib::Request& req) {
    auto request = password_request_body(req.get_header_value("Content-Type"), req.body);
    if (!request) return request.error();
    if (auto known = known_record(request->id); !known) return known.error();
    return request;
  }

  Store& store_;
  const ServiceSettings settings_;
  FairLine hashing_line_;
};

std::string default_error_text(int status) {
  switch (status) {
    case 404: return "Ressource introuvable";
    case 405: return "Méthode non autorisée";
    case 413: return kTooLargeText;
    case 414: return "Adresse trop longue";
    default: return status >= 500 ? kInternalFailureText : "Requête invalide";
  }
}

}  // namespace

std::vector<std::string> default_allowed_origins() { return {std::string(kiosk::host::kPageOrigin)}; }

void install_service(httplib::Server& server, Store& store, ServiceSettings settings) {
  auto service = std::make_shared<Service>(store, std::move(settings));
  using Req = const httplib::Request&;
  using Res = httplib::Response&;

  server.set_payload_max_length(kMaxBodyBytes);
  server.set_pre_routing_handler([service](Req req, Res res) {
    return service->refuse_before_body(req, res) ? httplib::Server::HandlerResponse::Handled
                                                 : httplib::Server::HandlerResponse::Unhandled;
  });
  server.Get("/configuration", [service](Req req, Res res) { service->get_configuration(req, res); });
  server.Put(R"(/configuration/([^/]+))", [service](Req req, Res res) { service->put_configuration(req, res); });
  server.Post("/configuration/password", [service](Req req, Res res) { service->create_password(req, res); });
  server.Post("/configuration/password/validation", [service](Req req, Res res) { service->check_password(req, res); });
  server.Options(R"(/configuration(/.*)?)", [service](Req req, Res res) { service->preflight(req, res); });

  // Answers the library writes itself (404, 413...) get a JSON body too.
  server.set_error_handler(httplib::Server::HandlerWithResponse([](Req, Res res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    reply_text(res, res.status, default_error_text(res.status));
    return httplib::Server::HandlerResponse::Handled;
  }));
  server.set_exception_handler([](Req, Res res, std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::cerr << "kiosk-config-service: " << e.what() << std::endl;
    } catch (...) {
      std::cerr << "kiosk-config-service: unknown failure" << std::endl;
    }
    reply_text(res, 500, default_error_text(500));
  });
  server.set_post_routing_handler([service](Req req, Res res) { service->add_cors_headers(req, res); });
  // Method, path and status only: bodies may hold the password.
  server.set_logger([](Req req, const httplib::Response& res) {
    // A decoded path may hold line ends or escapes; the log keeps one plain line per request.
    std::cerr << terminal_text(req.method) << ' ' << terminal_text(req.path) << ' ' << res.status << std::endl;
  });
}

}  // namespace kiosk::config_service
