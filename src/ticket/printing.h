// Where the ticket file goes and which outside program prints it, per platform. Pure
// functions, so each platform's exact command is checked on every platform.
#pragma once
#include <string>
#include <vector>

namespace kiosk::ticket {

struct PrintLaunch {
  std::string program;            // a full path, or found through the system's usual search for programs
  std::vector<std::string> args;  // each passed as one argument
  std::string folder = {};        // where it starts; empty: the current folder
};

// Windows: PowerShell, by its full path in `system_folder` (System32), started in the program's
// folder, starts the PDF reader of the resources folder there, which prints
// "$env:TEMP\test.pdf" on the default printer.
PrintLaunch powershell_print_launch(const std::string& system_folder, const std::string& program_folder);

// Elsewhere: CUPS `lp` sends `pdf_path` to the default printer.
PrintLaunch lp_print_launch(const std::string& pdf_path);

// "test.pdf" in `temp_folder`, with the platform's separator.
std::string windows_ticket_path(const std::string& temp_folder);
std::string posix_ticket_path(const std::string& temp_folder);

// This platform's choices.
std::string ticket_path(const std::string& temp_folder);
PrintLaunch print_launch(const std::string& pdf_path);

}  // namespace kiosk::ticket
