/*
 * Makes session tokens, hashes them and reads them back from a request header. new_session passes
 * the token's text through session_hash, so hashing the text that bearer_token extracts later
 * gives the same value.
 */
#include "sessions.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>

namespace kiosk::config_service {
namespace {

std::string hex(const unsigned char* bytes, std::size_t size) {
  // sodium_bin2hex writes a closing zero byte, so the buffer has room for one more, removed again
  // below: 32 bytes need 65 places and give 64 characters.
  std::string text(size * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes, size);
  text.pop_back();
  return text;
}

bool token_char(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

}  // namespace

NewSession new_session() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  NewSession session;
  session.token = hex(bytes, sizeof bytes);
  session.hash = session_hash(session.token);
  // Wipes the raw bytes from the stack, where they would otherwise outlive the call.
  sodium_memzero(bytes, sizeof bytes);
  return session;
}

std::string session_hash(std::string_view token) {
  unsigned char digest[crypto_generichash_BYTES];
  // No key and no salt: a token must give the same hash each time, as the hash is what a session
  // is looked up by.
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                     0);
  return hex(digest, sizeof digest);
}

std::optional<std::string> bearer_token(std::string_view header) {
  constexpr std::string_view scheme = "bearer ";
  if (header.size() <= scheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(header[i])) != scheme[i]) return std::nullopt;
  std::string_view token = header.substr(scheme.size());
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  // Tokens made here have 64 hexadecimal characters, well inside both limits.
  if (token.empty() || token.size() > 512 ||
      !std::all_of(token.begin(), token.end(), [](unsigned char c) { return token_char(c); }))
    return std::nullopt;
  return std::string(token);
}

}  // namespace kiosk::config_service
