/*
 * Checks the Base64 encoder against fixed vectors and against GLib's encoder, each input going
 * through one helper that also checks the output length.
 */
#include "images/base64.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kiosk::images {
namespace {

std::string encoded(std::string_view bytes) {
  // The leading character makes the encoder write at a non-zero offset, as when it appends inside
  // a JSON string.
  std::string out = "<";
  append_base64(out, bytes);
  EXPECT_EQ(out.size(), 1 + base64_length(bytes.size()));
  return out.substr(1);
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, text] : vectors) EXPECT_EQ(encoded(bytes), text) << bytes;
}

// GLib's encoder is the reference: every length around the 3-byte groups, every byte value,
// and the characters that differ from the URL-safe alphabet.
TEST(Base64, MatchesGLibOnRandomAndEdgeBytes) {
  // The fixed seed repeats the same bytes on each run, so a failing length can be reproduced.
  std::mt19937 random(4648);
  std::string all;
  for (int value = 0; value < 256; ++value) all += static_cast<char>(value);
  std::vector<std::string> inputs = {all, std::string(30, '\xff'), std::string(31, '\0'), "\xfb\xff\xbf"};
  for (size_t length = 0; length < 70; ++length) {
    std::string bytes(length, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    inputs.push_back(bytes);
  }
  // 300,002 bytes: 100,000 whole groups, then two bytes that take the branch with one "=".
  std::string large(3 * 100'000 + 2, '\0');
  for (char& byte : large) byte = static_cast<char>(random());
  inputs.push_back(large);
  for (const std::string& bytes : inputs) {
    gchar* reference = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    EXPECT_EQ(encoded(bytes), reference) << "length " << bytes.size();
    g_free(reference);
  }
  // The bits regroup as 62, 63, 62, 63, the two values where the URL-safe alphabet differs.
  EXPECT_EQ(encoded("\xfb\xff\xbf"), "+/+/");
}

}  // namespace
}  // namespace kiosk::images
