// The `test_ticket` command: builds the test ticket, writes it as "test.pdf" in the temporary
// folder and starts its printing on the default printer without waiting for it.
#pragma once
#include <string>
#include <vector>

#include "host/command.h"
#include "platform/paths.h"
#include "platform/process_start.h"

namespace kiosk::ticket {

// `data`: the restaurant's name, its address, the date and the time; further texts are ignored.
// `start` starts the printing program. Succeeds with null once the printing is launched.
host::Outcome test_ticket(const std::vector<std::string>& data, const platform::Paths& paths,
                          const platform::ProcessStarter& start);

// The single `test_ticket` entry of the command table (argument `data`: list of texts).
std::vector<host::Command> ticket_commands(const platform::Paths& paths);

}  // namespace kiosk::ticket
