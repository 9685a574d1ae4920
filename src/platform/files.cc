// The file operations that are the same on every platform, built on each backend's own.
#include "platform/files.h"

namespace kiosk::platform {

Result<void> copy_file_replacing(const std::string& from, const std::string& to) {
  Result<std::string> source = read_whole_file(from);
  if (!source) return source.error();
  return write_file_replacing(to, *source);
}

}  // namespace kiosk::platform
