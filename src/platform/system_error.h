// The system error text that ends most native error texts:
// the system's description, then " (os error N)".
#pragma once
#include <string>
#include <system_error>

namespace kiosk::platform {

std::string system_error_text(int code);
inline std::string system_error_text(const std::error_code& error) { return system_error_text(error.value()); }

}  // namespace kiosk::platform
