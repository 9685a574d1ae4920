// Windows backend of paths.h (built only on Windows): the fixed places of the installed kiosk.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "platform/text_win32.h"

namespace kiosk::platform {

std::string program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: a longer path
  }
  size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::string() : narrow(path.substr(0, separator));
}

std::string system_folder() {
  std::wstring path(MAX_PATH, L'\0');
  UINT length = ::GetSystemDirectoryW(path.data(), MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  path.resize(length);
  return narrow(path);
}

// The resources folder is the one beside the program, whatever the current folder is (only the
// shortcut sets it, and a library or program found from there would be anyone's). The ticket
// goes in the folder that TEMP names; without TEMP (or with a value that is not text) the
// folder is empty and the ticket command says so.
Paths default_paths() {
  const wchar_t* temp = ::_wgetenv(L"TEMP");
  const std::string program = program_folder();  // never empty in practice; then a relative path, never loaded
  return Paths{
      .image_folder = "C:\\images\\",
      .resources_folder = program.empty() ? "resources\\" : program + "\\resources\\",
      .fonts_folder = "C:\\Windows\\Fonts\\",
      .temp_folder = temp ? narrow(temp) : std::string(),
  };
}

std::string file_name_of(const std::string& path) {
  size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace kiosk::platform
