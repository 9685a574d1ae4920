// Outside JSON texts (service bodies, command calls, scenario files) are refused when they nest
// arrays and objects deeper than any real one: building or copying such a value recurses once per
// level, and a text well under any size cap can exhaust the stack.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kiosk::json_input {

// Far above the deepest legitimate text (the kiosk texts nest four levels).
inline constexpr int kMaxNesting = 64;

struct ExcessNesting {
  // The top-level member whose value nests too deep, decoded; empty when the text is not an
  // object.
  std::string key;
};

// Scans any text (it need not be valid JSON), counting brackets outside strings, and reports
// the first place where nesting passes `limit`. Runs in one pass, without recursion.
std::optional<ExcessNesting> find_excess_nesting(std::string_view text, int limit = kMaxNesting);

}  // namespace kiosk::json_input
