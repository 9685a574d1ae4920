#include "passwords.h"

#include <sodium.h>

#include <algorithm>

namespace kiosk::config_service {
namespace {
constexpr std::int64_t kFreeFailures = 3;
constexpr std::int64_t kFirstLockSeconds = 2;
// Never longer than a user retyping would notice: the right password is refused while locked.
constexpr std::int64_t kLongestLockSeconds = 5;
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

std::int64_t lock_seconds_after(std::int64_t failures) {
  if (failures <= kFreeFailures) return 0;
  const std::int64_t doublings = std::min<std::int64_t>(failures - kFreeFailures - 1, 20);
  return std::min(kFirstLockSeconds << doublings, kLongestLockSeconds);
}

}  // namespace kiosk::config_service
