// How texts cross the vendor library's boundary: NUL-terminated UTF-8 going in, and
// library-owned C strings coming back, copied at once as valid UTF-8.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kiosk::payment {

// The text as a library string (its bytes, then one zero byte through c_str()); nothing
// when the text holds a zero byte, which the library would silently cut it at.
std::optional<std::string> library_string(std::string_view text);

// A copy of the library's text up to its zero byte; nothing for a null pointer (absent
// field). Invalid UTF-8 sequences become U+FFFD, so what we log and answer is valid text.
std::optional<std::string> text_from_library(const char* text);

}  // namespace kiosk::payment
