#include "http_service.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>

#include "passwords.h"
#include "record_rules.h"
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
    if (!record) return reply_text(res, 500, "Aucune configuration enregistrée");
    res.status = 200;
    res.set_content(record->json, "application/json; charset=utf-8");
  }

  void put_configuration(const httplib::Request& req, httplib::Response& res) {
    if (!admit(req, res)) return;
    auto body = json_body(req, res);
    if (!body) return;
    const std::string id = req.matches[1];
    if (!store_.has_record(id)) return reply_text(res, 404, "Configuration inconnue : " + id);

    const auto verdict = check_record(*body, id);
    if (const auto* missing = std::get_if<MissingKeys>(&verdict))
      return reply(res, 400, Json{{"message", missing->messages}});
    if (const auto* invalid = std::get_if<InvalidValue>(&verdict)) return reply_text(res, 406, invalid->message);

    Json record{{"_id", id}};
    for (auto& [key, value] : body->items())
      if (key != "_id") record[key] = std::move(value);
    const bool first_connection = record["firstConnection"].get<bool>();
    switch (store_.replace_record({id, record.dump()}, first_connection)) {
      case Store::SaveResult::kSaved: return reply(res, 200, record);
      case Store::SaveResult::kUnknownId: return reply_text(res, 404, "Configuration inconnue : " + id);
      case Store::SaveResult::kFirstConnectionMismatch:
        return reply_text(res, 406,
                          first_connection ? "firstConnection doit valoir false : le mot de passe "
                                             "d'administration est déjà créé"
                                           : "firstConnection doit valoir true tant que le mot de passe "
                                             "d'administration n'est pas créé");
    }
  }

  void create_password(const httplib::Request& req, httplib::Response& res) {
    const auto request = admitted_password_request(req, res);
    if (!request) return;
    const auto& [id, password] = *request;
    // Hashing takes 64 MiB for a moment: one at a time.
    std::lock_guard lock(hashing_mutex_);
    // Checked before hashing too, so a refused request costs no hashing.
    if (store_.password_hash(id)) return already_set(res);

    const auto hash = hash_password(password);
    if (!hash) return reply_text(res, 500, "Impossible de chiffrer le mot de passe");
    switch (store_.create_password(id, *hash)) {
      case Store::CreateResult::kCreated: return reply_text(res, 201, "Mot de passe créé");
      case Store::CreateResult::kUnknownId: return reply_text(res, 404, "Configuration inconnue : " + id);
      case Store::CreateResult::kAlreadySet: return already_set(res);
    }
  }

  void check_password(const httplib::Request& req, httplib::Response& res) {
    const auto request = admitted_password_request(req, res);
    if (!request) return;
    const auto& [id, password] = *request;
    // One check at a time, so parallel guesses cannot slip past the back-off.
    std::lock_guard lock(hashing_mutex_);
    const auto hash = store_.password_hash(id);
    if (!hash) return reply_text(res, 409, "Aucun mot de passe d'administration n'est encore créé");

    Backoff backoff = store_.backoff(id);
    const std::int64_t now = now_seconds();
    // Never longer than the failures justify, even if the clock went back.
    const std::int64_t wait = std::min(backoff.locked_until - now, lock_seconds_after(backoff.failures));
    if (wait > 0) {
      res.set_header("Retry-After", std::to_string(wait));
      return reply_text(res, 429, "Trop de tentatives. Réessayez dans " + std::to_string(wait) + " s.");
    }
    if (password_matches(*hash, password)) {
      if (backoff.failures != 0) store_.set_backoff(id, Backoff{});
      return reply_text(res, 200, "Mot de passe accepté");
    }
    backoff.failures += 1;
    backoff.locked_until = now + lock_seconds_after(backoff.failures);
    store_.set_backoff(id, backoff);
    reply_text(res, 403, "Mot de passe incorrect");
  }

 private:
  static void already_set(httplib::Response& res) {
    reply_text(res, 409, "Le mot de passe d'administration existe déjà");
  }

  // The body as a JSON object; otherwise answers 415 (not JSON) or 406 (not an object).
  static std::optional<Json> json_body(const httplib::Request& req, httplib::Response& res) {
    const std::string type = req.get_header_value("Content-Type");
    const std::string media = lower(type.substr(0, type.find(';')));
    const auto first = media.find_first_not_of(" \t");
    const auto last = media.find_last_not_of(" \t");
    if (first == std::string::npos || media.substr(first, last - first + 1) != "application/json") {
      reply_text(res, 415, "Le corps de la requête doit être du JSON (Content-Type: application/json)");
      return std::nullopt;
    }
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded()) {
      reply_text(res, 415, "Le corps de la requête n'est pas du JSON valide");
      return std::nullopt;
    }
    if (!body.is_object()) {
      reply_text(res, 406, "Le corps de la requête doit être un objet JSON");
      return std::nullopt;
    }
    return body;
  }

  struct PasswordRequest {
    std::string id;
    std::string password;
  };

  // The shared start of both password requests: admitted, well formed, naming the record.
  // Records are never removed while serving, so the check needs no lock.
  std::optional<PasswordRequest> admitted_password_request(const httplib::Request& req, httplib::Response& res) {
    if (!admit(req, res)) return std::nullopt;
    auto request = password_request(req, res);
    if (request && !store_.has_record(request->id)) {
      reply_text(res, 404, "Configuration inconnue : " + request->id);
      return std::nullopt;
    }
    return request;
  }

  static std::optional<PasswordRequest> password_request(const httplib::Request& req, httplib::Response& res) {
    const auto body = json_body(req, res);
    if (!body) return std::nullopt;
    std::vector<std::string> missing;
    for (const char* key : {"id", "password"})
      if (!body->contains(key)) missing.push_back(std::string(key) + " est obligatoire");
    if (!missing.empty()) {
      reply(res, 400, Json{{"message", missing}});
      return std::nullopt;
    }
    const Json& id = body->at("id");
    const Json& password = body->at("password");
    if (!id.is_string()) {
      reply_text(res, 406, "id doit être un texte");
      return std::nullopt;
    }
    if (!password.is_string() || password.get_ref<const std::string&>().empty()) {
      reply_text(res, 406, "password doit être un texte non vide");
      return std::nullopt;
    }
    return PasswordRequest{id.get<std::string>(), password.get<std::string>()};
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
    default: return status >= 500 ? "Erreur interne du service de configuration" : "Requête invalide";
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
