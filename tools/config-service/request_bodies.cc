/*
 * Turns the raw text of a request into checked values, or into a problem carrying the status to
 * answer. Control goes through json_object_body first, which settles media type, syntax, depth and
 * shape in that order; record_to_save and password_request_body then deal with keys and values.
 * Each step returns at its first refusal, so later steps can rely on what earlier ones
 * established.
 */
#include "request_bodies.h"

#include <algorithm>

#include "json_input/json_nesting.h"
#include "record_rules.h"

namespace kiosk::config_service {
namespace {

using Json = nlohmann::ordered_json;

// Drops parameters, case and outer blanks: " Application/JSON ; charset=utf-8" gives
// "application/json". An empty or blank header gives an empty string, which matches no type.
std::string media_type(const std::string& content_type) {
  std::string media = content_type.substr(0, content_type.find(';'));
  std::transform(media.begin(), media.end(), media.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto first = media.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return media.substr(first, media.find_last_not_of(" \t") - first + 1);
}

}  // namespace

Json answer_body(const Problem& problem) {
  if (!problem.missing.empty()) return Json{{"message", problem.missing}};
  return Json(problem.text);
}

Result<Json> json_object_body(const std::string& content_type, const std::string& body) {
  if (media_type(content_type) != "application/json")
    return problem(415, "Le corps de la requête doit être du JSON (Content-Type: application/json)");
  // Checked without building the value: the ordered parse copies nested values recursively.
  if (!Json::accept(body)) return problem(415, "Le corps de la requête n'est pas du JSON valide");
  // Whatever the shape (a list, a member whose name is empty), nothing this deep is built.
  if (auto deep = json_input::find_excess_nesting(body)) {
    const std::string limit =
        " est imbriqué sur trop de niveaux (" + std::to_string(json_input::kMaxNesting) + " au plus)";
    // An empty key would leave the sentence without a subject, so the body as a whole is named
    // instead.
    return problem(406, deep->key.empty() ? "Le corps de la requête" + limit : deep->key + limit);
  }
  // Cannot yield a discarded value, as the same text passed accept() above.
  Json value = Json::parse(body, nullptr, false);
  if (!value.is_object()) return problem(406, "Le corps de la requête doit être un objet JSON");
  return value;
}

Result<Json> record_to_save(Json body, const std::string& id) {
  if (auto checked = check_record(body, id); !checked) return checked.error();
  // The ordered object keeps insertion order, so writing `_id` before the loop puts it first
  // wherever the body had it.
  Json record{{"_id", id}};
  for (auto& [key, value] : body.items())
    if (key != "_id") record[key] = std::move(value);
  return record;
}

Result<PasswordRequest> password_request_body(const std::string& content_type, const std::string& text) {
  auto parsed = json_object_body(content_type, text);
  if (!parsed) return parsed.error();
  const Json& body = *parsed;
  // Both keys are looked up before any type is checked, so a missing password is answered 400 even
  // when id has the wrong type.
  std::vector<std::string> missing;
  for (const char* key : {"id", "password"})
    if (!body.contains(key)) missing.push_back(std::string(key) + " est obligatoire");
  if (!missing.empty()) return missing_keys(std::move(missing));
  const Json& id = body.at("id");
  const Json& password = body.at("password");
  if (!id.is_string()) return problem(406, "id doit être un texte");
  if (!password.is_string() || password.get_ref<const std::string&>().empty())
    return problem(406, "password doit être un texte non vide");
  PasswordRequest request{id.get<std::string>(), password.get<std::string>(), std::nullopt};
  // Absent leaves setup_code empty; present but null is refused, null being no text.
  if (const auto code = body.find("setupCode"); code != body.end()) {
    if (!code->is_string()) return problem(406, "setupCode doit être un texte");
    request.setup_code = code->get<std::string>();
  }
  return request;
}

}  // namespace kiosk::config_service
