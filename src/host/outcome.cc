#include <nlohmann/json.hpp>

#include "host/command.h"

namespace kiosk::host {
namespace {
// Invalid UTF-8 (a file name, a vendor text) is replaced, never thrown on.
std::string dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

Outcome Outcome::text(std::string_view value) { return Outcome(true, dump(nlohmann::json(value))); }

Outcome Outcome::text_list(const std::vector<std::string>& values) {
  return Outcome(true, dump(nlohmann::json(values)));
}

Outcome Outcome::null() { return Outcome(true, "null"); }

Outcome Outcome::failure(std::string_view error_text) { return Outcome(false, dump(nlohmann::json(error_text))); }

}  // namespace kiosk::host
