// Text at the Windows API boundary: the program's UTF-8 as the UTF-16 the wide calls take.
#pragma once
#include <string>

namespace kiosk::platform {

// Invalid UTF-8 sequences become U+FFFD.
std::wstring widen(const std::string& utf8);

// UTF-16 from the system back to UTF-8.
std::string narrow(const std::wstring& utf16);

}  // namespace kiosk::platform
