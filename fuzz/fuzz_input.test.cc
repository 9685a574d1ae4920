/*
 * Checks how repeat-form inputs expand into text and how their counts are shrunk in place. The
 * helpers build raw bytes and pass them to the functions under test, so the tables can state
 * inputs as readable parts. Expansion is checked against exact strings and the size cap, shrinking
 * against the smaller budget and the bytes it must leave alone.
 */
#include "fuzz_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace kiosk::fuzzing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 'R', the count, then head NUL fragment NUL tail.
Bytes repeat(std::size_t count, const std::string& head, const std::string& fragment, const std::string& tail) {
  // The casts keep the low 24 bits, lowest byte first: 0x123456 is stored as 56 34 12.
  Bytes bytes{'R', std::uint8_t(count), std::uint8_t(count >> 8), std::uint8_t(count >> 16)};
  // '\0' is added as a character; a "\0" literal would append nothing and the parts would run
  // together.
  const std::string rest = head + '\0' + fragment + '\0' + tail;
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string expand(const Bytes& bytes) { return expand_input(bytes.data(), bytes.size()); }

TEST(FuzzInput, ExpandsTheRepeatFormOnly) {
  struct Case {
    const char* name;
    Bytes input;
    std::string expanded;
  } cases[] = {
      {"plain", text("{\"a\":1}"), "{\"a\":1}"},
      {"short R", text("R\x01"), "R\x01"},
      {"repeat", repeat(3, "[", "ab", "]"), "[ababab]"},
      {"no fragment", repeat(5, "x", "", "y"), "xy"},
      {"head only", Bytes{'R', 5, 0, 0, 'h', 'e', 'a', 'd'}, "head"},
      {"no tail", Bytes{'R', 2, 0, 0, 'h', 0, 'f'}, "hff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expand(c.input), c.expanded);
  }
}

TEST(FuzzInput, ReachesTheSizeCapFromAShortInput) {
  // The count far exceeds what fits, so the cap decides. Head and tail take 3 bytes, leaving
  // 1048637 for 6-byte fragments: 174772 of them, giving 1048635 bytes, 5 below the cap.
  const std::string expanded = expand(repeat(0xffffff, "[", "\"abc\",", "1]"));
  EXPECT_GT(expanded.size(), kMaxExpanded - 6 - 3);  // less than one fragment short
  EXPECT_LE(expanded.size(), kMaxExpanded);
  EXPECT_EQ(expanded.substr(expanded.size() - 8), "\"abc\",1]");
}

// With the default budget of 4096, "just over" has 4095 bytes left after its tail, room for 2047
// fragments; its count of 2048 is taken modulo 2048 and becomes 0.
TEST(FuzzInput, KeepsMutantsSmallYetVaried) {
  struct Case {
    const char* name;
    Bytes input;
    bool unchanged;
  } cases[] = {
      {"small count kept", repeat(100, "[", "[", "]"), true},
      {"count at the budget kept", repeat(kSmallExpanded - 2, "[", "[", "]"), true},
      {"large count wrapped", repeat(0xfedcba, "{", "\"k\":[", "}"), false},
      {"just over the budget wrapped", repeat(kSmallExpanded / 2, "", "ab", "c"), false},
      {"head and tail past the budget", repeat(7, std::string(kSmallExpanded, ' '), "x", ""), false},
      {"plain input untouched", text("R"), true},
      {"empty fragment untouched", repeat(0xffffff, "a", "", "b"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The shrinking edits its buffer, so it gets a copy and c.input stays available for
    // comparison.
    Bytes mutant = c.input;
    keep_repeat_small(mutant.data(), mutant.size());
    EXPECT_EQ(mutant == c.input, c.unchanged);
    // Only the count changes, and the text stays within the budget beyond the fixed parts.
    EXPECT_TRUE(std::equal(mutant.begin() + std::min<std::size_t>(4, mutant.size()), mutant.end(),
                           c.input.begin() + std::min<std::size_t>(4, c.input.size())));
    const auto form = repeat_form(mutant.data(), mutant.size());
    if (form) {
      // Even a count of 0 leaves head and tail, so when these exceed the budget they set the
      // bound.
      const std::size_t fixed = form->head.size() + form->tail.size();
      EXPECT_LE(expand(mutant).size(), std::max(kSmallExpanded, fixed));
    }
  }
  // Neighbouring large counts land on different small ones.
  Bytes a = repeat(0x123456, "[", "[", "]");
  // At the default budget the modulus is 4095, so the two counts become 1401 and 1402.
  Bytes b = repeat(0x123457, "[", "[", "]");
  keep_repeat_small(a.data(), a.size());
  keep_repeat_small(b.data(), b.size());
  EXPECT_NE(repeat_form(a.data(), a.size())->count, repeat_form(b.data(), b.size())->count);
}

}  // namespace
}  // namespace kiosk::fuzzing
