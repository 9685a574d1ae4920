// Turns a fuzzer's input into the text a harness feeds on. Besides taking the bytes as they
// are, an input can ask for a fragment repeated many times, so that short inputs reach texts as
// large as the size caps and as deep as a hostile sender would make them:
//   'R', three bytes of repeat count (little-endian), the head, a NUL, the fragment, a NUL,
//   the tail.
// A mutant keeps its parent's count, so left alone most inputs would soon expand to the 1 MiB
// cap and cost up to a second each under the sanitizers: the harnesses' mutator
// (repeat_mutator.cc) holds most repeat-form mutants to a few KiB, and lets one in
// kFullSizeOdds keep whatever count it has.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kiosk::fuzzing {

inline constexpr std::size_t kMaxExpanded = 1024 * 1024 + 64;
// What most repeat-form mutants expand to at most: still far deeper than any nesting limit.
// A harness whose inputs cost much per byte sets its own.
#ifndef KIOSK_FUZZ_SMALL_EXPANDED
#define KIOSK_FUZZ_SMALL_EXPANDED 4096
#endif
inline constexpr std::size_t kSmallExpanded = KIOSK_FUZZ_SMALL_EXPANDED;
inline constexpr unsigned kFullSizeOdds = 1024;

struct RepeatForm {
  std::size_t count;
  std::string_view head;
  std::string_view fragment;
  std::string_view tail;
};

// The parts of a repeat-form input, or nothing for any other input.
inline std::optional<RepeatForm> repeat_form(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || data[0] != 'R') return std::nullopt;
  const std::size_t count = data[1] | (data[2] << 8) | (std::size_t(data[3]) << 16);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  const auto head_end = rest.find('\0');
  if (head_end == std::string_view::npos) return RepeatForm{count, rest, {}, {}};
  const auto fragment_end = rest.find('\0', head_end + 1);
  const std::string_view fragment = rest.substr(head_end + 1, fragment_end - head_end - 1);
  const std::string_view tail =
      fragment_end == std::string_view::npos ? std::string_view() : rest.substr(fragment_end + 1);
  return RepeatForm{count, rest.substr(0, head_end), fragment, tail};
}

inline std::string expand_input(const std::uint8_t* data, std::size_t size) {
  const auto form = repeat_form(data, size);
  if (!form) return std::string(reinterpret_cast<const char*>(data), size);
  std::string out(form->head);
  if (!form->fragment.empty() && form->head.size() + form->tail.size() < kMaxExpanded) {
    const std::size_t room = kMaxExpanded - form->head.size() - form->tail.size();
    const std::size_t times = std::min(form->count, room / form->fragment.size());
    out.reserve(form->head.size() + times * form->fragment.size() + form->tail.size());
    for (std::size_t i = 0; i < times; ++i) out += form->fragment;
  }
  return out += form->tail;
}

// Brings the repeat count of a repeat-form input into the small range, in place: a count
// already there stays as it is, a larger one wraps into it, so mutated counts stay varied.
inline void keep_repeat_small(std::uint8_t* data, std::size_t size) {
  const auto form = repeat_form(data, size);
  if (!form || form->fragment.empty()) return;
  const std::size_t fixed = form->head.size() + form->tail.size();
  const std::size_t room = fixed < kSmallExpanded ? kSmallExpanded - fixed : 0;
  const std::size_t count = form->count % (room / form->fragment.size() + 1);
  data[1] = count & 0xff;
  data[2] = (count >> 8) & 0xff;
  data[3] = (count >> 16) & 0xff;
}

}  // namespace kiosk::fuzzing
