// Standard Base64 (RFC 4648 alphabet, "=" padding, one line) written straight into a buffer.
// Pictures are not secrets, so this encoder trades constant time for speed: one table lookup
// gives two output characters.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kiosk::images {

// Characters that `size` bytes encode to.
constexpr size_t base64_length(size_t size) { return (size + 2) / 3 * 4; }

// Writes exactly base64_length(bytes.size()) characters at `out`; answers the end.
char* encode_base64(std::string_view bytes, char* out);

// Appends the encoding of `bytes` to `out`.
void append_base64(std::string& out, std::string_view bytes);

}  // namespace kiosk::images
