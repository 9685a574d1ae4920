// The `test_ticket` command: builds the test ticket, writes it as "test.pdf" in the temporary
// folder and starts its printing on the default printer without waiting for the printing.
#pragma once
#include <string>
#include <vector>

#include "host/command.h"
#include "platform/paths.h"
#include "platform/process_run.h"
#include "platform/process_start.h"

namespace kiosk::ticket {

// `data`: the restaurant's name, its address, the date and the time; further texts are ignored.
// Both succeed with null once the printing is launched.
//
// Windows: `start` starts PowerShell, which starts the PDF reader that prints "test.pdf"; neither
// is waited for.
host::Outcome test_ticket(const std::vector<std::string>& data, const platform::Paths& paths,
                          const platform::ProcessStarter& start);
// Elsewhere: `run` runs CUPS `lp`, fed the ticket cut to its content, and waits for lp (which
// only queues the job) to log why CUPS refused it, if it did.
host::Outcome test_ticket(const std::vector<std::string>& data, const platform::Paths& paths,
                          const platform::ProgramRunner& run);

// The single `test_ticket` entry of the command table (argument `data`: list of texts).
std::vector<host::Command> ticket_commands(const platform::Paths& paths);

}  // namespace kiosk::ticket
