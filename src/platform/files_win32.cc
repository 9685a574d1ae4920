// Windows backend of files.h (built only on Windows).
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/text_win32.h"

namespace kiosk::platform {
namespace {

Error last_failure() {
  return system_failure(std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
}

// Closes a handle when the scope ends.
struct Handle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~Handle() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

constexpr DWORD kLargestChunk = 0x40000000;

}  // namespace

Result<std::string> read_whole_file(const std::string& path, Links links, uint64_t limit) {
  DWORD flags = FILE_ATTRIBUTE_NORMAL | (links == Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  Handle file{
      ::CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) return last_failure();
  if (links == Links::Refuse) {
    // Opened as itself rather than followed: a link is refused here.
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(file.handle, FileAttributeTagInfo, &tag, sizeof tag)) return last_failure();
    if (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
      return system_failure(std::error_code(ERROR_CANT_ACCESS_FILE, std::system_category()));
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.handle, &size)) return last_failure();
  if (static_cast<uint64_t>(size.QuadPart) > limit) return too_large_failure();
  std::string bytes;
  bytes.reserve(static_cast<size_t>(size.QuadPart));
  char chunk[1 << 16];
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(file.handle, chunk, sizeof chunk, &read, nullptr)) return last_failure();
    if (read == 0) return bytes;
    bytes.append(chunk, read);
    if (bytes.size() > limit) return too_large_failure();
  }
}

Result<void> write_file_replacing(const std::string& path, std::string_view bytes) {
  // CREATE_ALWAYS empties an existing file; no sharing, so a file the reader still holds fails.
  HANDLE file =
      ::CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_failure();
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > kLargestChunk ? kLargestChunk : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
      Error error = last_failure();
      ::CloseHandle(file);
      return error;
    }
    bytes.remove_prefix(written);
  }
  if (!::CloseHandle(file)) return last_failure();
  return {};
}

uint64_t file_size_hint(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data)) return 0;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool path_exists(const std::string& path) {
  return ::GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Result<void> delete_file(const std::string& path) {
  if (!::DeleteFileW(widen(path).c_str())) return last_failure();
  return {};
}

// The system's rule: the part before the first dot, trailing spaces dropped, compared without
// case; COM and LPT also take the superscript digits.
bool is_device_name(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper(base);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (std::string_view fixed : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (upper == fixed) return true;
  if (!upper.starts_with("COM") && !upper.starts_with("LPT")) return false;
  std::string_view digit = std::string_view(upper).substr(3);
  if (digit.size() == 1) return digit[0] >= '0' && digit[0] <= '9';
  return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";  // ¹ ² ³
}

}  // namespace kiosk::platform
