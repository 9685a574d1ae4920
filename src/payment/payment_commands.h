// The payment terminal's entry in the command table: `test_tpe`.
#pragma once
#include <vector>

#include "host/command.h"
#include "platform/paths.h"

namespace kiosk::payment {

// `test_tpe` (urlNepting, merchantCode, ipTpe), loading the vendor library from
// `paths.resources_folder` at each call.
std::vector<host::Command> payment_commands(const platform::Paths& paths);

}  // namespace kiosk::payment
