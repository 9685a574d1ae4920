// Reading the bodies of the protocol's requests: every refusal comes with the status and the
// text the service answers, so the checks can be run (and fuzzed) without a socket.
#pragma once
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

#include "problem.h"

namespace kiosk::config_service {

inline constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
inline constexpr const char* kTooLargeText = "Requête trop volumineuse (1 Mio au plus)";

// The body answered with a problem: its text as a JSON string, or {"message": [...]} for
// missing keys.
nlohmann::ordered_json answer_body(const Problem& problem);

// The body as a JSON object: 415 when it is not JSON sent as JSON, 406 when it is no object or
// nests deeper than any record does.
Result<nlohmann::ordered_json> json_object_body(const std::string& content_type, const std::string& body);

// The record to store for a save of `id` (`_id` first), or 400 missing keys / 406 first
// invalid value.
Result<nlohmann::ordered_json> record_to_save(nlohmann::ordered_json body, const std::string& id);

struct PasswordRequest {
  std::string id;
  std::string password;
  std::optional<std::string> setup_code;  // given only when the service asked for it
};
// Both password requests: {"id", "password"}, two texts, the password not empty; a creation
// may add "setupCode", a text.
Result<PasswordRequest> password_request_body(const std::string& content_type, const std::string& body);

}  // namespace kiosk::config_service
