// The one-time setup code: while one is waiting in the data folder, the first administration
// password can be created only by a client that gives it. The file is readable by the folder's
// owner (the service's user) and root alone, so another local user cannot claim the kiosk
// between its installation (or a password reset) and its first connection.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "problem.h"

namespace kiosk::config_service {

inline constexpr char kSetupCodeFile[] = "setup-code";

// A new random code (12 characters in groups of four, 60 bits) written to the folder's file,
// mode 0600, replacing any; the code.
Result<std::string> write_new_setup_code(const std::filesystem::path& data_dir);

// The code waiting in the folder, if any.
Result<std::optional<std::string>> waiting_setup_code(const std::filesystem::path& data_dir);

// `given` names `waiting`, whatever its case, blanks and dashes; compared in constant time.
bool setup_code_matches(const std::string& waiting, const std::string& given);

// Used once: removed when the password is created.
void forget_setup_code(const std::filesystem::path& data_dir);

}  // namespace kiosk::config_service
