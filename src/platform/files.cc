// The file operations that are the same on every platform, built on each backend's own.
#include "platform/files.h"

namespace kiosk::platform {

Error too_large_failure() { return Error{"file too large", std::make_error_code(std::errc::file_too_large)}; }

bool is_too_large(const Error& error) { return error.system == std::errc::file_too_large; }

Result<void> copy_file_replacing(const std::string& from, const std::string& to, uint64_t limit) {
  Result<std::string> source = read_whole_file(from, Links::Follow, limit);
  if (!source) return source.error();
  return write_file_replacing(to, *source);
}

}  // namespace kiosk::platform
