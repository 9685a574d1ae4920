// Turns a fuzzer's input into the text a harness feeds on. Besides taking the bytes as they
// are, an input can ask for a fragment repeated many times, so that short inputs reach texts as
// large as the size caps and as deep as a hostile sender would make them:
//   'R', three bytes of repeat count (little-endian), the head, a NUL, the fragment, a NUL,
//   the tail.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kiosk::fuzzing {

inline constexpr std::size_t kMaxExpanded = 1024 * 1024 + 64;

inline std::string expand_input(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  if (size < 4 || text[0] != 'R') return std::string(text, size);
  const std::size_t count = data[1] | (data[2] << 8) | (std::size_t(data[3]) << 16);
  const std::string rest(text + 4, size - 4);
  const auto head_end = rest.find('\0');
  if (head_end == std::string::npos) return rest;
  const std::string head = rest.substr(0, head_end);
  const auto fragment_end = rest.find('\0', head_end + 1);
  const std::string fragment = rest.substr(head_end + 1, fragment_end - head_end - 1);
  const std::string tail = fragment_end == std::string::npos ? std::string() : rest.substr(fragment_end + 1);
  std::string out = head;
  if (!fragment.empty() && head.size() + tail.size() < kMaxExpanded) {
    const std::size_t times = std::min(count, (kMaxExpanded - head.size() - tail.size()) / fragment.size());
    out.reserve(head.size() + times * fragment.size() + tail.size());
    for (std::size_t i = 0; i < times; ++i) out += fragment;
  }
  return out + tail;
}

}  // namespace kiosk::fuzzing
