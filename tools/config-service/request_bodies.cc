#include "request_bodies.h"

#include <algorithm>

#include "json_input/json_nesting.h"
#include "record_rules.h"

namespace kiosk::config_service {
namespace {

using Json = nlohmann::ordered_json;

Refusal refusal(int status, const std::string& text) { return Refusal{status, Json(text)}; }

std::string media_type(const std::string& content_type) {
  std::string media = content_type.substr(0, content_type.find(';'));
  std::transform(media.begin(), media.end(), media.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto first = media.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return media.substr(first, media.find_last_not_of(" \t") - first + 1);
}

}  // namespace

Checked<Json> json_object_body(const std::string& content_type, const std::string& body) {
  if (media_type(content_type) != "application/json")
    return refusal(415, "Le corps de la requête doit être du JSON (Content-Type: application/json)");
  // Checked without building the value: the ordered parse copies nested values recursively.
  if (!Json::accept(body)) return refusal(415, "Le corps de la requête n'est pas du JSON valide");
  if (auto deep = json_input::find_excess_nesting(body); deep && !deep->key.empty())
    return refusal(
        406, deep->key + " est imbriqué sur trop de niveaux (" + std::to_string(json_input::kMaxNesting) + " au plus)");
  Json value = Json::parse(body, nullptr, false);
  if (!value.is_object()) return refusal(406, "Le corps de la requête doit être un objet JSON");
  return value;
}

Checked<Json> record_to_save(Json body, const std::string& id) {
  const auto verdict = check_record(body, id);
  if (const auto* missing = std::get_if<MissingKeys>(&verdict))
    return Refusal{400, Json{{"message", missing->messages}}};
  if (const auto* invalid = std::get_if<InvalidValue>(&verdict)) return refusal(406, invalid->message);
  Json record{{"_id", id}};
  for (auto& [key, value] : body.items())
    if (key != "_id") record[key] = std::move(value);
  return record;
}

Checked<PasswordRequest> password_request_body(const std::string& content_type, const std::string& text) {
  auto parsed = json_object_body(content_type, text);
  if (auto* refused = std::get_if<Refusal>(&parsed)) return std::move(*refused);
  const Json& body = std::get<Json>(parsed);
  std::vector<std::string> missing;
  for (const char* key : {"id", "password"})
    if (!body.contains(key)) missing.push_back(std::string(key) + " est obligatoire");
  if (!missing.empty()) return Refusal{400, Json{{"message", missing}}};
  const Json& id = body.at("id");
  const Json& password = body.at("password");
  if (!id.is_string()) return refusal(406, "id doit être un texte");
  if (!password.is_string() || password.get_ref<const std::string&>().empty())
    return refusal(406, "password doit être un texte non vide");
  return PasswordRequest{id.get<std::string>(), password.get<std::string>()};
}

}  // namespace kiosk::config_service
