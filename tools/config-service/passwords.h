// Administration password hashing (argon2id through libsodium) and the pace that slows down
// repeated wrong guesses.
#pragma once
#include <chrono>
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

// How long the line of checks waits after the wrong guess that made `failures` wrong
// passwords in a row: nothing for a few, then a fixed pause. Every check waits its turn in one
// line and is verified (the right password is never turned away), so this pause and the
// verification's own time bound the guesses for everybody, however many connections they use.
std::chrono::milliseconds pause_after_wrong_guess(std::int64_t failures);

}  // namespace kiosk::config_service
