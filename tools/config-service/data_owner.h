// Acting on a data folder as its owner: run as root on the folder of the service's user, the
// service takes that user's identity first, so nothing it creates there (the SQLite journal, the
// command lock) ends up owned by root and out of the service's reach.
#pragma once
#include <filesystem>

#include "problem.h"

namespace kiosk::config_service {

// As root, on a folder some other user owns: becomes that user (groups included) for good.
// Otherwise, or when the folder does not exist yet, changes nothing. A problem when the switch
// fails; `switched_to` names the user taken, if any.
Result<void> act_as_owner_of(const std::filesystem::path& data_dir, std::string* switched_to = nullptr);

}  // namespace kiosk::config_service
