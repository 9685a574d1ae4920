/*
 * Runs the scanner over a table of texts at and just past the default limit, with brackets, quotes
 * and backslashes inside strings, and with unbalanced input. Each row gives the expected key, or
 * nothing when the text is accepted.
 */
#include "json_input/json_nesting.h"

#include <gtest/gtest.h>

namespace kiosk::json_input {
namespace {

// For example, nested(2) gives [[1]]; inside an object the same text sits one level deeper, so 63
// is the most that passes there.
std::string nested(int levels, const std::string& inner = "1") {
  return std::string(static_cast<std::size_t>(levels), '[') + inner +
         std::string(static_cast<std::size_t>(levels), ']');
}

TEST(JsonNesting, CountsBracketsOutsideStringsOnly) {
  struct Case {
    std::string text;
    std::optional<std::string> key;  // nothing: accepted
  } cases[] = {
      {nested(64), std::nullopt},
      {nested(65), ""},
      {"{\"a\":" + nested(63) + "}", std::nullopt},
      {"{\"a\":" + nested(64) + "}", "a"},
      {"{\"a\":1,\"b\\u00e9\\\"\":" + nested(70) + "}", "bé\""},
      {"{\"a\":\"" + std::string(200, '[') + "\"}", std::nullopt},
      {"{\"a\":\"\\\\\",\"b\":\"[[\\\"[[\"}", std::nullopt},
      {std::string(100'000, ']') + nested(10), std::nullopt},  // stray closers are no credit
      {std::string(1'000'000, '{'), ""},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // One text is a million characters long, so the trace is cut.
    SCOPED_TRACE(c.text.substr(0, 80));
    const auto found = find_excess_nesting(c.text);
    ASSERT_EQ(found.has_value(), c.key.has_value());
    if (found) {
      EXPECT_EQ(found->key, *c.key);
    }
  }
}

}  // namespace
}  // namespace kiosk::json_input
