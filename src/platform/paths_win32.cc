// Windows backend of paths.h (built only on Windows): the fixed places of the installed kiosk.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "platform/text_win32.h"

namespace kiosk::platform {

// The ticket goes in the folder that TEMP names; without TEMP (or with a value that is not
// text) the folder is empty and the ticket command says so.
Paths default_paths() {
  const wchar_t* temp = ::_wgetenv(L"TEMP");
  return Paths{
      .image_folder = "C:\\images\\",
      .resources_folder = "resources\\",
      .fonts_folder = "C:\\Windows\\Fonts\\",
      .temp_folder = temp ? narrow(temp) : std::string(),
  };
}

std::string file_name_of(const std::string& path) {
  size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace kiosk::platform
