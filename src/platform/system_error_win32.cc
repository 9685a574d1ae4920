// Windows backend of system_error.h (built only on Windows).
#include <windows.h>

#include <string>

#include "platform/system_error.h"
#include "platform/text_win32.h"

namespace kiosk::platform {

std::string system_error_description(int code) {
  // Some texts hold inserts ("%1 is not a valid Win32 application."): filled with nothing rather
  // than shown raw, the blanks they leave tidied below.
  static const wchar_t kNothing[] = L"";
  DWORD_PTR inserts[99];
  for (DWORD_PTR& insert : inserts) insert = reinterpret_cast<DWORD_PTR>(kNothing);
  wchar_t* buffer = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, reinterpret_cast<va_list*>(inserts));
  std::wstring text = length > 0 && buffer ? std::wstring(buffer, length) : std::wstring();
  if (buffer) ::LocalFree(buffer);
  // The system's texts end with a line end (and often a full stop before it).
  std::wstring tidy;
  for (wchar_t c : text) {
    if (c == L'\r' || c == L'\n' || c == L'\t') c = L' ';
    if (c == L' ' && (tidy.empty() || tidy.back() == L' ')) continue;
    tidy += c;
  }
  while (!tidy.empty() && tidy.back() == L' ') tidy.pop_back();
  if (tidy.empty()) tidy = L"Unknown error";
  return narrow(tidy);
}

std::error_code invalid_file_name() { return {ERROR_INVALID_NAME, std::system_category()}; }

std::error_code file_not_found() { return {ERROR_FILE_NOT_FOUND, std::system_category()}; }

}  // namespace kiosk::platform
