// Windows backend of files.h (built only on Windows).
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/files_partial.h"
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

Error failure(DWORD code) { return system_failure(std::error_code(static_cast<int>(code), std::system_category())); }

// Only a file on a disk is a file here: a name the system opens as a device (NUL, CON,
// COM1.png, whatever this system's rules say) is refused, so nothing is read from a device or
// written into one and reported as stored.
bool is_disk_file(HANDLE file) { return ::GetFileType(file) == FILE_TYPE_DISK; }

bool is_reparse_point(HANDLE file) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return ::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Asked by name as well as on the opened handle: wine opens a link's target even when asked for
// the link itself, but says by name that it is a link.
bool names_a_reparse_point(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Removes the partial files that a crash left in the folder; one that another writer still holds
// open (without sharing) cannot be deleted and stays.
void remove_leftovers(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE search =
      ::FindFirstFileExW((folder + widen(std::string(kPartialPrefix) + "*" + std::string(kPartialSuffix))).c_str(),
                         FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && is_partial_file_name(narrow(found.cFileName)))
      ::DeleteFileW((folder + found.cFileName).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

}  // namespace

Result<std::string> read_whole_file(const std::string& path, Links links, uint64_t limit) {
  const std::wstring wide = widen(path);
  if (links == Links::Refuse && names_a_reparse_point(wide)) return failure(ERROR_CANT_ACCESS_FILE);
  DWORD flags = FILE_ATTRIBUTE_NORMAL | (links == Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  Handle file{::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) return last_failure();
  if (!is_disk_file(file.handle)) return failure(ERROR_FILE_NOT_FOUND);
  // Opened as itself rather than followed: a link is refused here.
  if (links == Links::Refuse && is_reparse_point(file.handle)) return failure(ERROR_CANT_ACCESS_FILE);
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
  const std::wstring wide = widen(path);
  const size_t separator = wide.find_last_of(L"\\/");
  const std::wstring folder = separator == std::wstring::npos ? L"" : wide.substr(0, separator + 1);
  // A link or other reparse point at the destination is refused, never replaced or written through.
  if (names_a_reparse_point(wide)) return failure(ERROR_CANT_ACCESS_FILE);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return failure(ERROR_ACCESS_DENIED);
  // What opening the name really gives decides: nothing is written into a device and reported as
  // stored (NUL, COM1.png, whatever this system's rules say).
  {
    Handle probe{::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
    if (probe.handle != INVALID_HANDLE_VALUE && !is_disk_file(probe.handle)) return failure(ERROR_INVALID_NAME);
  }
  remove_leftovers(folder);

  // Written under a name of its own in the same folder, without sharing (another writer's
  // cleanup cannot delete it meanwhile), then flushed before it takes the destination's name.
  std::wstring partial;
  Handle file;
  for (int tries = 0; tries < 8 && file.handle == INVALID_HANDLE_VALUE; ++tries) {
    partial = folder + widen(partial_file_name());
    file.handle = ::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file.handle == INVALID_HANDLE_VALUE) return last_failure();
  struct Discard {
    const std::wstring& path;
    bool needed = true;
    ~Discard() {
      if (needed) ::DeleteFileW(path.c_str());
    }
  } discard{partial};
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > kLargestChunk ? kLargestChunk : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file.handle, bytes.data(), chunk, &written, nullptr)) return last_failure();
    if (written == 0) return failure(ERROR_WRITE_FAULT);
    bytes.remove_prefix(written);
  }
  if (!::FlushFileBuffers(file.handle)) return last_failure();
  // A failed close can be the write failing late.
  if (!::CloseHandle(std::exchange(file.handle, INVALID_HANDLE_VALUE))) return last_failure();

  // A read-only file is replaced as on Linux, and its replacement is read-only (and hidden) as it
  // was: the attribute is lifted for the move only, and put back when the move fails.
  const DWORD kept =
      exists ? attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) : 0;
  if ((kept & FILE_ATTRIBUTE_READONLY) && !::SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY))
    return last_failure();
  if (!::MoveFileExW(partial.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Error moved = last_failure();
    if (kept & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesW(wide.c_str(), attributes);
    return moved;
  }
  discard.needed = false;
  if (kept) ::SetFileAttributesW(wide.c_str(), kept);
  return {};
}

uint64_t file_size_hint(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data)) return 0;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Absent only when the system says so: attributes that cannot be read for another reason
// ("access denied") leave the caller to try, and to report the system's own failure.
bool path_exists(const std::string& path) {
  if (::GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  DWORD code = ::GetLastError();
  return code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND && code != ERROR_INVALID_NAME &&
         code != ERROR_BAD_NETPATH && code != ERROR_BAD_NET_NAME;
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
