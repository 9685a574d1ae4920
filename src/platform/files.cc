// The file operations that are the same on every platform, built on each backend's own.
#include "platform/files.h"

#include <cstdint>
#include <random>

#include "platform/files_partial.h"

namespace kiosk::platform {

// Each of the four 32-bit draws gives eight hex digits, lowest four bits first, so 0x1234abcd adds
// "dcba4321"; 32 digits end up between prefix and suffix.
std::string partial_file_name() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device random;
  std::string name(kPartialPrefix);
  for (int i = 0; i < 4; ++i) {
    uint32_t bits = random();
    for (int j = 0; j < 8; ++j, bits >>= 4) name += kDigits[bits & 15];
  }
  return name += kPartialSuffix;
}

bool is_partial_file_name(std::string_view name) {
  // Strictly longer than both parts together (13 + 8 characters), so the bare
  // ".~kioskadmin-.partial" does not count.
  return name.size() > kPartialPrefix.size() + kPartialSuffix.size() && name.starts_with(kPartialPrefix) &&
         name.ends_with(kPartialSuffix);
}

Error too_large_failure() { return Error{"file too large", std::make_error_code(std::errc::file_too_large)}; }

bool is_too_large(const Error& error) { return error.system == std::errc::file_too_large; }

Result<void> copy_file_replacing(const std::string& from, const std::string& to, uint64_t limit) {
  // The source is wholly in memory before `to` is touched, so a failed read leaves the destination
  // alone.
  Result<std::string> source = read_whole_file(from, Links::Follow, limit);
  if (!source) return source.error();
  return write_file_replacing(to, *source);
}

}  // namespace kiosk::platform
