#include "images/image_name.h"

#include "platform/files.h"

namespace kiosk::images {

namespace {
#ifdef _WIN32
// A colon names a drive ("C:x.png" is a path on drive C) or a stream of a file ("a.png:s").
constexpr std::string_view kNotInAName("\\/:\0", 4);
#else
// A colon is an ordinary character of a file name here (the desktop's screenshots hold them).
// The backslash stays refused: a record copied to a Windows kiosk must not name a path there.
constexpr std::string_view kNotInAName("\\/\0", 3);
#endif
}  // namespace

bool is_plain_file_name(std::string_view name) {
  if (name.find_first_of(kNotInAName) != std::string_view::npos) return false;
  if (name.empty()) return true;
  return name.find_first_not_of(". ") != std::string_view::npos && !platform::is_device_name(name);
}

}  // namespace kiosk::images
