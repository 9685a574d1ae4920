/*
 * Checks cheap character rules before asking the platform about device names.
 */
#include "images/image_name.h"

#include "platform/files.h"

namespace kiosk::images {

bool is_plain_file_name(std::string_view name) {
  // The explicit length 4 keeps the NUL in the searched set.
  if (name.find_first_of(std::string_view("\\/:\0", 4)) != std::string_view::npos) return false;
  if (name.empty()) return true;
  return name.find_first_not_of(". ") != std::string_view::npos && !platform::is_device_name(name);
}

}  // namespace kiosk::images
