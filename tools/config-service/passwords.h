// Administration password hashing (argon2id through libsodium) and the back-off that slows
// down repeated wrong guesses.
#pragma once
#include <cstdint>
#include <string>

#include "problem.h"

namespace kiosk::config_service {

// Call once before any other function here; false when libsodium cannot start.
bool init_password_hashing();

// The argon2id hash in libsodium's self-describing text form ("$argon2id$..."); a problem of
// status 500 when the machine lacks the memory it asks for.
Result<std::string> hash_password(const std::string& password);

bool password_matches(const std::string& stored_hash, const std::string& password);

// How long further checks are refused after `failures` wrong passwords in a row:
// a few free tries, then a lock that doubles with each failure, up to a few seconds.
std::int64_t lock_seconds_after(std::int64_t failures);

}  // namespace kiosk::config_service
