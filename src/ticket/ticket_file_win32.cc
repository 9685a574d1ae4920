// Windows backend of ticket_file.h (built only on Windows).
#include <windows.h>

#include "ticket/ticket_file.h"

namespace kiosk::ticket {

std::error_code write_ticket_file(const std::string& path, std::string_view bytes) {
  auto last_error = [] { return std::error_code(static_cast<int>(::GetLastError()), std::system_category()); };
  int size = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), size);
  // CREATE_ALWAYS empties an existing file; no sharing, so a file the reader still holds fails.
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
      std::error_code error = last_error();
      ::CloseHandle(file);
      return error;
    }
    bytes.remove_prefix(written);
  }
  if (!::CloseHandle(file)) return last_error();
  return {};
}

}  // namespace kiosk::ticket
