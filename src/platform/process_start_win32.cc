// Windows backend of process_start.h (built only on Windows).
#include <windows.h>

#include <string>

#include "platform/command_line_win32.h"
#include "platform/process_start.h"
#include "platform/system_error.h"
#include "platform/text_win32.h"

namespace kiosk::platform {
namespace {

// Backslashes are doubled only before a quote (and before the closing quote).
void append_quoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  for (auto it = arg.begin();; ++it) {
    size_t backslashes = 0;
    while (it != arg.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == arg.end()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line += *it;
  }
  line += L'"';
}

}  // namespace

std::wstring command_line(const std::string& program, const std::vector<std::string>& args) {
  std::wstring line;
  append_quoted(line, widen(program));
  for (const std::string& arg : args) {
    line += L' ';
    append_quoted(line, widen(arg));
  }
  return line;
}

Result<long> start_detached(const std::string& program, const std::vector<std::string>& args) {
  std::wstring line = command_line(program, args);

  // The standard streams are handed over as they are, so the program's output joins ours.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // No application name: the system's usual search finds `program` (".exe" added).
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return system_failure(std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
  // Released at once: the program runs on and is never waited for.
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<long>(process.dwProcessId);
}

}  // namespace kiosk::platform
