/*
 * Compares two records key by key in two passes, one over the older record for changed or removed
 * keys, one over the newer for added keys.
 */
#include "record_changes.h"

#include <nlohmann/json.hpp>

#include "record_keys.h"

namespace kiosk::config_service {
namespace {

using Json = nlohmann::ordered_json;

// `within_texts`: inside `traduction`, whose groups are compared text by text.
void compare_members(const Json& older, const Json& newer, const std::string& prefix, bool within_texts,
                     std::vector<std::string>& changes) {
  for (const auto& [key, value] : older.items()) {
    const auto found = newer.find(key);
    if (found != newer.end() && *found == value) continue;
    // A group present as an object on both sides is entered; otherwise its own path is listed.
    // Below `traduction` this repeats at each depth, `prefix` growing to "traduction.panierbar.".
    const bool descend = (within_texts || key == record_key::traduction) && found != newer.end() && value.is_object() &&
                         found->is_object();
    if (descend)
      compare_members(value, *found, prefix + key + ".", true, changes);
    else
      changes.push_back(prefix + key);
  }
  for (const auto& [key, value] : newer.items())
    if (!older.contains(key)) changes.push_back(prefix + key);
}

}  // namespace

std::vector<std::string> changed_keys(const Json& older, const Json& newer) {
  std::vector<std::string> changes;
  // If either side is not an object, such as null, the list is empty.
  if (older.is_object() && newer.is_object()) compare_members(older, newer, "", false, changes);
  return changes;
}

}  // namespace kiosk::config_service
