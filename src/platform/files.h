// File operations the commands need; a failure carries the system's error text and code.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kiosk::platform {

enum class Links { Follow, Refuse };

inline constexpr uint64_t kAnySize = UINT64_MAX;

// Reads the whole file named by `path` (text as given, no interpretation). With
// Links::Refuse a symbolic link at `path` is not followed and the read fails. Only a regular
// file is read: a folder fails as one, anything else (a FIFO, a device) as a missing file,
// without waiting for it. A file larger
// than `limit` bytes is refused from its size once opened, before anything is read (and, should
// it grow past the limit while read, as soon as it does): see is_too_large().
Result<std::string> read_whole_file(const std::string& path, Links links = Links::Follow, uint64_t limit = kAnySize);

// The failure of a read refused for the file's size.
Error too_large_failure();
bool is_too_large(const Error& error);

// Writes `bytes` as the whole file at `path`, replacing any file there whole or not at all: the
// bytes go to a temporary file in the same folder, are flushed to the disk, then take the name
// in one step (and, on Linux, the folder is flushed). On any failure the file at `path` is as it
// was and no temporary file stays. A replaced file keeps its permissions (Windows: its read-only
// and hidden attributes). A link at `path` is refused, never written through (the folder may be
// shared). Temporary files that a crash left in the folder are removed first.
Result<void> write_file_replacing(const std::string& path, std::string_view bytes);

// True for the names write_file_replacing() gives its temporary files: no picture may take one,
// since such a file is removed by the next write into its folder.
bool is_partial_file_name(std::string_view name);

// The size of the regular file at `path` now, or 0 when there is none: only a hint for
// sizing a buffer, since the file may change before it is read.
uint64_t file_size_hint(const std::string& path);

// Copies `from` to `to`, replacing any file already there; a link at `to` is never written through.
// A source larger than `limit` bytes is refused as read_whole_file() does, and `to` is untouched.
Result<void> copy_file_replacing(const std::string& from, const std::string& to, uint64_t limit = kAnySize);

// True when something (file, folder, link) exists at `path`, or when the system cannot tell:
// false only when it says nothing is there.
bool path_exists(const std::string& path);

// Deletes the file at `path` (a folder is not deleted).
Result<void> delete_file(const std::string& path);

// True when the system takes the file name `name` in any folder as a device, not a file
// (Windows: CON, NUL, COM1.png and the like); never on POSIX systems.
bool is_device_name(std::string_view name);

}  // namespace kiosk::platform
