/*
 * Walks the text once, byte by byte, keeping only a bracket depth and the string state. A string
 * closed at depth 1 becomes the current top-level key once a colon follows it, and that key names
 * the culprit when the limit is passed.
 */
#include "json_input/json_nesting.h"

#include <nlohmann/json.hpp>

namespace kiosk::json_input {
namespace {

// The raw text between a key's quotes, with its escapes resolved.
std::string decode_key(std::string_view raw) {
  // With exceptions off, a bad escape yields a discarded value, so the raw text is returned
  // instead.
  const auto decoded = nlohmann::json::parse("\"" + std::string(raw) + "\"", nullptr, false);
  return decoded.is_string() ? decoded.get<std::string>() : std::string(raw);
}

}  // namespace

std::optional<ExcessNesting> find_excess_nesting(std::string_view text, int limit) {
  int depth = 0;
  bool top_is_object = false;
  bool in_string = false;
  bool escaped = false;
  std::size_t string_start = 0;
  std::string_view last_top_string;  // the last string closed at depth 1
  std::string_view key;              // the top-level member being read
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
        if (depth == 1) last_top_string = text.substr(string_start, i - string_start);
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        string_start = i + 1;
        break;
      case ':':
        if (depth == 1) key = last_top_string;
        break;
      case '{':
      case '[':
        if (depth == 0) top_is_object = c == '{';
        // With limit 64, the 65th unclosed opener returns here; a top-level array gives an empty
        // key.
        if (++depth > limit) return ExcessNesting{top_is_object ? decode_key(key) : std::string()};
        break;
      case '}':
      case ']':
        // Stopping at 0 keeps stray closers from offsetting later openers.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return std::nullopt;
}

}  // namespace kiosk::json_input
