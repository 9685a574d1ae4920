// A terminal scenario: what each call of the simulated vendor library answers, read from a
// JSON file (format in README.md).
#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kiosk::simulator {

// Field name -> value; a value of nothing is answered as a null pointer.
using Fields = std::map<std::string, std::optional<std::string>>;

struct Step {
  std::int32_t result = 1;
  std::chrono::milliseconds delay{0};
  std::optional<Fields> fields = std::nullopt;  // receives only: the message now in the handle (else unchanged)
};

struct Scenario {
  Step init;
  std::vector<Step> sends;  // one per SendNepMessage call, in order
  Step send_otherwise;      // once `sends` is used up
  std::vector<Step> receives;
  Step receive_otherwise{.result = 0};
};

// Throws std::runtime_error with a readable reason when `json_text` is not a valid scenario.
Scenario parse_scenario(const std::string& json_text);

// The scenario used when none is named: a successful login.
Scenario default_scenario();

}  // namespace kiosk::simulator
