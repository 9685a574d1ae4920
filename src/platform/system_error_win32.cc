// Windows backend of system_error.h (built only on Windows).
#include <windows.h>

#include <string>

#include "platform/system_error.h"
#include "platform/text_win32.h"

namespace kiosk::platform {

std::string system_error_text(int code) {
  wchar_t* buffer = nullptr;
  DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 && buffer ? std::wstring(buffer, length) : std::wstring();
  if (buffer) ::LocalFree(buffer);
  // The system's texts end with a line end (and often a full stop before it).
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  if (text.empty()) text = L"Unknown error";
  return narrow(text) + " (os error " + std::to_string(code) + ")";
}

std::error_code file_not_found() { return {ERROR_FILE_NOT_FOUND, std::system_category()}; }

}  // namespace kiosk::platform
