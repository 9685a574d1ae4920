// The command line that starts a Windows program: the program and each argument quoted so the
// C runtime's parsing (CommandLineToArgvW, and PowerShell's own) gives every argument back
// unchanged, as one argument.
#pragma once
#include <string>
#include <vector>

namespace kiosk::platform {

std::wstring command_line(const std::string& program, const std::vector<std::string>& args);

}  // namespace kiosk::platform
