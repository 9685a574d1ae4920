// Tests' own asset tables: entries packed with brotli as the build packs the page.
#pragma once
#include <brotli/encode.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kiosk::host {

inline std::vector<uint8_t> pack(const std::string& bytes) {
  size_t size = BrotliEncoderMaxCompressedSize(bytes.size()) + 16;
  std::vector<uint8_t> out(size);
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                        reinterpret_cast<const uint8_t*>(bytes.data()), &size, out.data());
  out.resize(size);
  return out;
}

}  // namespace kiosk::host
