#include "http_service.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>

#include "passwords.h"
#include "record_keys.h"
#include "record_rules.h"
#include "request_bodies.h"
#include "store.h"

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

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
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

  // Refuses requests that name another host (a rebound DNS name) or come from a foreign page.
  bool admit(const httplib::Request& req, httplib::Response& res) const {
    if (!host_allowed(req)) {
      reply_text(res, 403, "Hôte non autorisé");
      return false;
    }
    if (req.has_header("Origin") && !origin_allowed(req.get_header_value("Origin"))) {
      reply_text(res, 403, "Origine non autorisée");
      return false;
    }
    return true;
  }

  void add_cors_headers(const httplib::Request& req, httplib::Response& res) const {
    res.set_header("Vary", "Origin");
    if (!req.has_header("Origin") || !host_allowed(req)) return;
    const std::string origin = req.get_header_value("Origin");
    if (origin_allowed(origin)) res.set_header("Access-Control-Allow-Origin", origin);
  }

  void preflight(const httplib::Request& req, httplib::Response& res) const {
    if (!admit(req, res)) return;
    if (!req.has_header("Origin")) {
      reply_text(res, 400, "Requête de vérification CORS sans origine");
      return;
    }
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, PUT, POST, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Content-Type");
    res.set_header("Access-Control-Max-Age", "600");
    if (req.get_header_value("Access-Control-Request-Private-Network") == "true")
      res.set_header("Access-Control-Allow-Private-Network", "true");
  }

  void get_configuration(const httplib::Request& req, httplib::Response& res) {
    if (!admit(req, res)) return;
    const auto record = store_.record();
    if (!record) return fail(res, record.error());
    if (!*record) return reply_text(res, 500, "Aucune configuration enregistrée");
    res.status = 200;
    res.set_content((*record)->json, "application/json; charset=utf-8");
  }

  void put_configuration(const httplib::Request& req, httplib::Response& res) {
    if (!admit(req, res)) return;
    auto body = json_object_body(req.get_header_value("Content-Type"), req.body);
    if (!body) return fail(res, body.error());
    const std::string id = req.matches[1];
    if (auto known = known_record(id); !known) return fail(res, known.error());

    auto record = record_to_save(std::move(*body), id);
    if (!record) return fail(res, record.error());
    const bool first_connection = (*record)[record_key::firstConnection].get<bool>();
    auto saved = store_.replace_record({id, record->dump()}, first_connection);
    if (!saved) {
      Problem failure = saved.error();
      // A full disk or a failing file: the transaction is rolled back, the old record stays.
      if (failure.status == 500)
        failure.text =
            "La configuration n'a pas pu être enregistrée (écriture impossible sur le disque) ; la "
            "configuration précédente est conservée";
      return fail(res, failure);
    }
    reply(res, 200, *record);
  }

  void create_password(const httplib::Request& req, httplib::Response& res) {
    if (!admit(req, res)) return;
    const auto request = password_request(req);
    if (!request) return fail(res, request.error());
    const auto& [id, password] = *request;
    // Hashing takes 64 MiB for a moment: one at a time.
    std::lock_guard lock(hashing_mutex_);
    // Checked before hashing too, so a refused request costs no hashing.
    const auto existing = store_.password_hash(id);
    if (!existing) return fail(res, existing.error());
    if (*existing) return fail(res, password_already_set());

    const auto hash = hash_password(password);
    if (!hash) return fail(res, hash.error());
    const auto created = store_.create_password(id, *hash);
    if (!created) return fail(res, created.error());
    reply_text(res, 201, "Mot de passe créé");
  }

  void check_password(const httplib::Request& req, httplib::Response& res) {
    if (!admit(req, res)) return;
    const auto request = password_request(req);
    if (!request) return fail(res, request.error());
    const auto& [id, password] = *request;
    // One check at a time, so parallel guesses cannot slip past the back-off.
    std::lock_guard lock(hashing_mutex_);
    const auto hash = store_.password_hash(id);
    if (!hash) return fail(res, hash.error());
    if (!*hash) return reply_text(res, 409, "Aucun mot de passe d'administration n'est encore créé");

    auto stored_backoff = store_.backoff(id);
    if (!stored_backoff) return fail(res, stored_backoff.error());
    Backoff backoff = *stored_backoff;
    const std::int64_t now = now_seconds();
    // Never longer than the failures justify, even if the clock went back.
    const std::int64_t wait = std::min(backoff.locked_until - now, lock_seconds_after(backoff.failures));
    if (wait > 0) {
      res.set_header("Retry-After", std::to_string(wait));
      return reply_text(res, 429, "Trop de tentatives. Réessayez dans " + std::to_string(wait) + " s.");
    }
    if (password_matches(**hash, password)) {
      if (backoff.failures != 0) {
        if (auto reset = store_.set_backoff(id, Backoff{}); !reset) return fail(res, reset.error());
      }
      return reply_text(res, 200, "Mot de passe accepté");
    }
    backoff.failures += 1;
    backoff.locked_until = now + lock_seconds_after(backoff.failures);
    if (auto counted = store_.set_backoff(id, backoff); !counted) return fail(res, counted.error());
    reply_text(res, 403, "Mot de passe incorrect");
  }

 private:
  // A problem's answer; what the system reported goes to the log only.
  static void fail(httplib::Response& res, const Problem& problem) {
    if (!problem.detail.empty()) std::cerr << "kiosk-config-service: " << problem.detail << std::endl;
    reply(res, problem.status, answer_body(problem));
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
  std::mutex hashing_mutex_;
};

// A decoded path may hold line ends or escapes; the log keeps one plain line per request.
std::string printable(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

std::string default_error_text(int status) {
  switch (status) {
    case 404: return "Ressource introuvable";
    case 405: return "Méthode non autorisée";
    case 413: return "Requête trop volumineuse (1 Mio au plus)";
    case 414: return "Adresse trop longue";
    default: return status >= 500 ? kInternalFailureText : "Requête invalide";
  }
}

}  // namespace

std::vector<std::string> default_allowed_origins() {
  return {"kiosk://localhost", "http://localhost:1420", "http://127.0.0.1:1420"};
}

void install_service(httplib::Server& server, Store& store, ServiceSettings settings) {
  auto service = std::make_shared<Service>(store, std::move(settings));
  using Req = const httplib::Request&;
  using Res = httplib::Response&;

  server.set_payload_max_length(kMaxBodyBytes);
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
    std::cerr << printable(req.method) << ' ' << printable(req.path) << ' ' << res.status << std::endl;
  });
}

}  // namespace kiosk::config_service
