// File operations the commands need, each answering the system error code on failure.
#pragma once
#include <cstdint>
#include <string>
#include <system_error>

namespace kiosk::platform {

struct ReadResult {
  std::string bytes;
  std::error_code error;  // set when the file could not be read whole
};

enum class Links { Follow, Refuse };

// Reads the whole file named by `path` (text as given, no interpretation). With
// Links::Refuse a symbolic link at `path` is not followed and the read fails.
ReadResult read_whole_file(const std::string& path, Links links = Links::Follow);

// The size of the regular file at `path` now, or 0 when there is none: only a hint for
// sizing a buffer, since the file may change before it is read.
uint64_t file_size_hint(const std::string& path);

// Copies `from` to `to`, replacing any file already there; a link at `to` is never written through.
std::error_code copy_file_replacing(const std::string& from, const std::string& to);

// True when something (file, folder, link) exists at `path`.
bool path_exists(const std::string& path);

// Deletes the file at `path` (a folder is not deleted).
std::error_code delete_file(const std::string& path);

}  // namespace kiosk::platform
