#include "payment/library_text.h"

#include <nlohmann/json.hpp>

namespace kiosk::payment {

std::optional<std::string> library_string(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> text_from_library(const char* text) {
  if (!text) return std::nullopt;
  // The JSON encoder already replaces invalid sequences with U+FFFD; a round trip through it
  // gives the same text the answer would carry, for the log line too. Fields are short.
  std::string encoded =
      nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(encoded).get<std::string>();
}

}  // namespace kiosk::payment
