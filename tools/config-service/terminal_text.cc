/*
 * Walks the text once, left to right, building a new string. ASCII is settled byte by byte; from
 * 0x80 up, utf8_sequence decides whether a whole sequence is taken or a single byte escaped. No
 * state is kept between calls.
 */
#include "terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace kiosk::config_service {
namespace {

// The length of the UTF-8 sequence starting `text` at `at` and its code point; 0 when invalid.
std::size_t utf8_sequence(std::string_view text, std::size_t at, std::uint32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  // 0xc0 and 0xc1 could only start overlong forms, and 0x80 to 0xbf are continuation bytes, so
  // none can lead.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, code = lead & 0x1f, minimum = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, code = lead & 0x0f, minimum = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // Must precede the loop, which reads up to `length` bytes without checking the end.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3f);
  }
  // `minimum` refuses overlong forms: e0 80 af decodes to 0x2f, below 0x800.
  if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return length;
}

}  // namespace

std::string terminal_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char escape[8];
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '\\') {
      out += "\\\\";
      ++at;
    } else if (c == '\n') {
      out += "\\n";
      ++at;
    } else if (c == '\t') {
      out += "\\t";
      ++at;
    } else if (c < 0x20 || c == 0x7f) {
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
      ++at;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++at;
    } else {
      std::uint32_t code = 0;
      const std::size_t length = utf8_sequence(text, at, code);
      if (length == 0) {
        std::snprintf(escape, sizeof escape, "\\x%02x", c);
        out += escape;
        // Skips only the bad byte, so c3 28 still prints its `(`.
        ++at;
      } else if (code <= 0x9f) {
        // c2 9b gives (2 << 6) | 0x1b = 0x9b, a C1 control.
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
        out += escape;
        at += length;
      } else {
        out.append(text.substr(at, length));
        at += length;
      }
    }
  }
  return out;
}

}  // namespace kiosk::config_service
