/*
 * Packs small pages with brotli, serves them back through serve_asset and compares bytes and
 * content type, then checks the type lookup alone and a damaged entry.
 */
#include "host/asset_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/asset_table_test_support.h"

namespace kiosk::host {
namespace {

// The type follows the entry found, not the path asked for: "/favicon.ico" falls back to the
// document and is text/html. "/about" finds "/about.html", and the upper-case INDEX path shows
// that matching is case-sensitive.
TEST(AssetTable, ServesExactBytesWithTypesAndFallbacks) {
  std::string html = "<!doctype html><div id=\"root\"></div>";
  std::string script(200000, '\0');
  // Gives 0, 138, 25 and so on, repeating every 251 bytes, so NULs and bytes above 127 must
  // survive too.
  for (size_t i = 0; i < script.size(); ++i) script[i] = static_cast<char>(i * 7919 % 251);
  std::string about = "<p>é</p>";
  auto p0 = pack(html), p1 = pack(script), p2 = pack(about);
  const Asset assets[] = {
      {"/index.html", p0.data(), p0.size(), html.size()},
      {"/assets/index-1a2b.js", p1.data(), p1.size(), script.size()},
      {"/about.html", p2.data(), p2.size(), about.size()},
  };
  // Holds the expected bytes by reference, so the strings above must outlive the table.
  struct Case {
    std::string path;
    const std::string& bytes;
    std::string type;
  } cases[] = {
      {"/assets/index-1a2b.js", script, "text/javascript; charset=utf-8"},
      {"/index.html", html, "text/html; charset=utf-8"},
      {"", html, "text/html; charset=utf-8"},
      {"/", html, "text/html; charset=utf-8"},
      {"/about", about, "text/html; charset=utf-8"},
      {"/favicon.ico", html, "text/html; charset=utf-8"},
      {"/assets/INDEX-1a2b.js", html, "text/html; charset=utf-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ServedAsset served = serve_asset(assets, c.path);
    EXPECT_EQ(served.bytes, c.bytes);
    EXPECT_EQ(served.content_type, c.type);
  }
}

TEST(AssetTable, ContentTypes) {
  EXPECT_EQ(content_type_for("/assets/index-0c2.css"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for("/assets/Flame-425a.otf"), "font/otf");
  EXPECT_EQ(content_type_for("/assets/Roboto-1646.ttf"), "font/ttf");
  EXPECT_EQ(content_type_for("/x.bin"), "application/octet-stream");
}

// The entry claims 100 expanded bytes, but its four bytes do not decode to them.
TEST(AssetTable, CorruptEntryIsAnErrorNotACrash) {
  const unsigned char junk[] = {1, 2, 3, 4};
  const Asset assets[] = {{"/index.html", junk, sizeof junk, 100}};
  EXPECT_THROW(serve_asset(assets, "/index.html"), std::runtime_error);
}

}  // namespace
}  // namespace kiosk::host
