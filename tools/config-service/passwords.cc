#include "passwords.h"

#include <sodium.h>

namespace kiosk::config_service {
namespace {
constexpr std::int64_t kFreeFailures = 3;
// With the verification's own time (about 0.1 s), fewer than two guesses a second. Short, since
// the right password waits in the same line behind the guesses sent before it.
constexpr std::chrono::milliseconds kPauseAfterWrongGuess{500};
}  // namespace

bool init_password_hashing() { return sodium_init() >= 0; }

Result<std::string> hash_password(const std::string& password) {
  char hash[crypto_pwhash_STRBYTES];
  // The interactive limits keep one check well under a second on the kiosk's PC.
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
    return problem(500, "Impossible de chiffrer le mot de passe");
  return std::string(hash);
}

bool password_matches(const std::string& stored_hash, const std::string& password) {
  return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

std::chrono::milliseconds pause_after_wrong_guess(std::int64_t failures) {
  return failures <= kFreeFailures ? std::chrono::milliseconds(0) : kPauseAfterWrongGuess;
}

}  // namespace kiosk::config_service
