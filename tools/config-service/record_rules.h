// What a saved configuration record must hold: every key present, each value of the right
// JSON type, delays above their minimum and colours in CSS hexadecimal form.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "problem.h"

namespace kiosk::config_service {

// The record's keys other than `_id`, in the order the page sends them.
const std::vector<std::string>& record_keys();

// Checks a save body (the record without `_id`, or with an `_id` equal to `id`): 400 naming
// every missing key, else 406 describing the first invalid value in one text that begins with
// its key.
Result<void> check_record(const nlohmann::ordered_json& body, const std::string& id);

}  // namespace kiosk::config_service
