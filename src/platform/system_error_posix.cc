#include <cerrno>
#include <cstring>
#include <string>

#include "platform/system_error.h"

namespace kiosk::platform {

std::string system_error_text(int code) {
  char buffer[256];
  // GNU strerror_r returns the text, which may or may not live in `buffer`.
  const char* text = ::strerror_r(code, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(code) + ")";
}

std::error_code invalid_file_name() { return {EINVAL, std::system_category()}; }

std::error_code file_not_found() { return {ENOENT, std::system_category()}; }

}  // namespace kiosk::platform
