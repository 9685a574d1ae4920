// The system error text that ends most native error texts:
// the system's description, then " (os error N)".
#pragma once
#include <string>
#include <system_error>

#include "platform/result.h"

namespace kiosk::platform {

// The system's own description of `code`, on one line, as it words it (Windows: an HRESULT too).
std::string system_error_description(int code);

inline std::string system_error_text(int code) {
  return system_error_description(code) + " (os error " + std::to_string(code) + ")";
}
inline std::string system_error_text(const std::error_code& error) { return system_error_text(error.value()); }

// A failure the system reported: its text as above, and the code.
inline Error system_failure(const std::error_code& error) { return Error{system_error_text(error), error}; }

// The system's own error for a file that does not exist.
std::error_code file_not_found();

// The system's own error for a file name it does not take.
std::error_code invalid_file_name();

}  // namespace kiosk::platform
