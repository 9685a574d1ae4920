/*
 * Turns bytes into Base64 text two characters at a time, through a table built at compile time
 * that holds the pair for each 12-bit value. The appending function grows the string to its final
 * length first, then lets the raw encoder fill the new part.
 */
#include "images/base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace kiosk::images {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit value, in output order.
constexpr std::array<std::array<char, 2>, 4096> kPairs = [] {
  std::array<std::array<char, 2>, 4096> pairs{};
  for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
  return pairs;
}();

}  // namespace

char* encode_base64(std::string_view bytes, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t size = bytes.size();
  size_t whole = size - size % 3;
  for (size_t i = 0; i < whole; i += 3) {
    uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    std::memcpy(out, kPairs[group >> 12].data(), 2);
    std::memcpy(out + 2, kPairs[group & 0xfff].data(), 2);
    out += 4;
  }
  if (size % 3 == 1) {
    // The last byte's 8 bits become a 12-bit index with four zero bits: "f" (0x66) gives 0x660,
    // the pair "Zg".
    uint32_t group = uint32_t{in[whole]} << 4;
    std::memcpy(out, kPairs[group].data(), 2);
    out[2] = out[3] = '=';
    out += 4;
  } else if (size % 3 == 2) {
    // Sixteen bits padded to 18: "fo" gives 0x199bc, whose upper 12 bits give "Zm" and lower 6
    // give "8".
    uint32_t group = (uint32_t{in[whole]} << 10) | (uint32_t{in[whole + 1]} << 2);
    std::memcpy(out, kPairs[group >> 6].data(), 2);
    out[2] = kAlphabet[group & 63];
    out[3] = '=';
    out += 4;
  }
  return out;
}

void append_base64(std::string& out, std::string_view bytes) {
  size_t start = out.size();
  out.resize(start + base64_length(bytes.size()));
  encode_base64(bytes, out.data() + start);
}

}  // namespace kiosk::images
