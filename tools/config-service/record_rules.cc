/*
 * Decides whether a JSON body may stand as the configuration record, working from one table of
 * rules, `kRules`. `check_record` first looks for absent keys, then passes each value in the body
 * to `check_value`, which tests it by its rule's kind and hands nested texts to `check_texts`.
 * Absent keys are reported together, whereas the first bad value ends the check. Nothing here
 * changes the body or keeps state between calls, apart from the key list `record_keys` builds
 * once.
 */
#include "record_rules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace kiosk::config_service {
namespace {

using Json = nlohmann::ordered_json;

// The kinds (Kind), and the record's keys in the order of the page's save body, so the
// missing-key texts come in the order a reader expects; generated from the field list the page
// reads too.
#include "record_fields_table.inc"

// The pointer leads into the table itself, so callers don't free it; null means the key is
// unknown.
const KeyRule* rule_for(const std::string& key) {
  for (const auto& rule : kRules)
    if (key == rule.key) return &rule;
  return nullptr;
}

bool is_hex_colour(const std::string& text) {
  // For an empty text this subtraction wraps round to a huge number, harmless because the next
  // line returns before `digits` is used.
  const auto digits = text.size() - 1;
  if (text.empty() || text[0] != '#') return false;
  if (digits != 3 && digits != 4 && digits != 6 && digits != 8) return false;
  return std::all_of(text.begin() + 1, text.end(), [](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// `minimum` must not be negative: cast to unsigned it would become huge and refuse every
// non-negative number. A number written 60.0 is parsed as floating point, so it is refused even
// when 60 is in range.
bool is_whole_within(const Json& value, std::int64_t minimum, std::int64_t maximum) {
  // The parser reads non-negative whole numbers as unsigned, negative ones as signed.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    return number >= static_cast<std::uint64_t>(minimum) && number <= static_cast<std::uint64_t>(maximum);
  }
  return value.is_number_integer() && value.get<std::int64_t>() >= minimum && value.get<std::int64_t>() <= maximum;
}

// An invalid value: 406, its text beginning with the key.
Problem invalid(std::string text) { return problem(406, std::move(text)); }

// Kiosk texts: groups of texts, a group may hold sub-groups of texts, nothing deeper.
Result<void> check_texts(const Json& value, const std::string& path, int depth) {
  if (value.is_string()) return {};
  // `depth` is 0 for the whole value, 1 for a group, 2 for a sub-group. In
  // traduction.accueil.titre the text sits at depth 2; an object at depth 3 is refused, which also
  // bounds the recursion.
  if (!value.is_object() || depth > 2)
    return invalid(path + (depth == 0 ? " doit être un objet de groupes de textes"
                                      : " doit être un texte ou un groupe de textes"));
  for (const auto& [name, member] : value.items())
    if (auto checked = check_texts(member, path + "." + name, depth + 1); !checked) return checked;
  return {};
}

Result<void> check_value(const KeyRule& rule, const Json& value) {
  const std::string key = rule.key;
  switch (rule.kind) {
    case Kind::kText:
      if (!value.is_string()) return invalid(key + " doit être un texte");
      break;
    case Kind::kFlag:
      if (!value.is_boolean()) return invalid(key + " doit être un booléen (true ou false)");
      break;
    case Kind::kColour:
      if (!value.is_string() || !is_hex_colour(value.get_ref<const std::string&>()))
        return invalid(key + " doit être une couleur hexadécimale CSS, par exemple \"#1a2b3c\"");
      break;
    case Kind::kNames:
      if (!value.is_array() || !std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_string(); }))
        return invalid(key + " doit être une liste de noms de fichiers");
      // For this kind `maximum` counts list entries, not seconds; an empty list passes.
      if (value.size() > static_cast<std::size_t>(rule.maximum))
        return invalid(key + " doit être une liste d'au plus " + std::to_string(rule.maximum) + " noms de fichiers");
      break;
    case Kind::kDelay:
      if (!is_whole_within(value, rule.minimum, rule.maximum))
        return invalid(key + " doit être un nombre entier de secondes, de " + std::to_string(rule.minimum) + " à " +
                       std::to_string(rule.maximum));
      break;
    case Kind::kTexts:
      // Needed before the call, since `check_texts` accepts a plain string at any depth, including
      // 0.
      if (!value.is_object()) return invalid(key + " doit être un objet de groupes de textes");
      return check_texts(value, key, 0);
  }
  return {};
}

}  // namespace

const std::vector<std::string>& record_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all;
    for (const auto& rule : kRules) all.emplace_back(rule.key);
    return all;
  }();
  return keys;
}

Result<void> check_record(const Json& body, const std::string& id) {
  if (!body.is_object()) return problem(406, "La configuration doit être un objet JSON");

  // Runs before any value is checked, so a body lacking two keys and holding a bad delay reports
  // just the two keys.
  std::vector<std::string> missing;
  for (const auto& rule : kRules)
    if (!body.contains(rule.key)) missing.push_back(std::string(rule.key) + " est obligatoire");
  if (!missing.empty()) return missing_keys(std::move(missing));

  for (const auto& [key, value] : body.items()) {
    // `_id` has no need to be present, but if it is, it must equal `id`; a value that isn't a
    // string compares unequal and is refused too.
    if (key == "_id") {
      if (value != id) return problem(406, "_id ne correspond pas à l'identifiant de l'adresse");
      continue;
    }
    const KeyRule* rule = rule_for(key);
    if (rule == nullptr) return problem(406, key + " n'est pas une clé de la configuration");
    if (auto checked = check_value(*rule, value); !checked) return checked;
  }
  return {};
}

}  // namespace kiosk::config_service
