#include <cerrno>
#include <cstring>
#include <string>

#include "platform/system_error.h"

namespace kiosk::platform {

std::string system_error_description(int code) {
  char buffer[256];
  // GNU strerror_r returns the text, which may or may not live in `buffer`.
  return ::strerror_r(code, buffer, sizeof buffer);
}

std::error_code invalid_file_name() { return {EINVAL, std::system_category()}; }

std::error_code file_not_found() { return {ENOENT, std::system_category()}; }

}  // namespace kiosk::platform
