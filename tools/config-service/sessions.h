// Session tokens: what a password creation or check hands out, and what a save must present.
// Only a hash of each token is stored, so the data file never holds a usable one.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kiosk::config_service {

// A token ends after this long without use: longer than any editing session, so no edit is
// lost to it, and the page asks for the password again when it has ended.
inline constexpr std::int64_t kSessionIdleSeconds = 8 * 3600;
// The newest sessions kept; older ones end when a new one starts.
inline constexpr int kMaxSessions = 100;

struct NewSession {
  std::string token;  // handed to the client once, never stored
  std::string hash;   // stored
};

// Needs init_password_hashing() first (libsodium).
NewSession new_session();

// The stored form of `token`.
std::string session_hash(std::string_view token);

// The token of an `Authorization: Bearer <token>` header; nothing for another scheme or form.
std::optional<std::string> bearer_token(std::string_view header);

}  // namespace kiosk::config_service
