// What a saved configuration record must hold: every key present, each value of the right
// JSON type, delays above their minimum and colours in CSS hexadecimal form.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <variant>
#include <vector>

namespace kiosk::config_service {

// The record's keys other than `_id`, in the order the page sends them.
const std::vector<std::string>& record_keys();

struct RecordAccepted {};
// One text per missing key, each beginning with the key and a blank.
struct MissingKeys {
  std::vector<std::string> messages;
};
// The first value found invalid, described in one text that begins with its key.
struct InvalidValue {
  std::string message;
};
using RecordVerdict = std::variant<RecordAccepted, MissingKeys, InvalidValue>;

// Checks a save body (the record without `_id`, or with an `_id` equal to `id`).
RecordVerdict check_record(const nlohmann::ordered_json& body, const std::string& id);

}  // namespace kiosk::config_service
