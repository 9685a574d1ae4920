/*
 * Runs one table of URIs through all three functions. The expected path also serves as the
 * expected verdict: a case with a path must be an own page and may be navigated to, one without
 * must be refused by both.
 */
#include "host/page_origin.h"

#include <gtest/gtest.h>

namespace kiosk::host {
namespace {

TEST(PageOrigin, OnlyTheExactOriginIsTheOwnPage) {
  struct {
    std::string_view uri;
    std::optional<std::string_view> path;
  } cases[] = {
      {"kiosk://localhost", "/"},
      {"kiosk://localhost/", "/"},
      {"kiosk://localhost/index.html", "/index.html"},
      {"kiosk://localhost/assets/index-1a.js?v=2#top", "/assets/index-1a.js"},
      {"kiosk://localhost?x", "/"},
      {"kiosk://localhost#x", "/"},
      {"kiosk://localhost.evil/", std::nullopt},
      {"kiosk://localhost.evil", std::nullopt},
      {"kiosk://localhost:8080/", std::nullopt},
      {"kiosk://localhost@evil.example/", std::nullopt},
      {"kiosk://localhostx/", std::nullopt},
      {"kiosk://other/index.html", std::nullopt},
      {"kiosk:/localhost/", std::nullopt},
      {"KIOSK://LOCALHOST/", std::nullopt},
      {"http://localhost/", std::nullopt},
      {"http://127.0.0.1:8811/configuration", std::nullopt},
      {"https://kiosk://localhost/", std::nullopt},
      {"about:blank", std::nullopt},
      {"file:///C:/images/logo.png", std::nullopt},
      {"data:text/html,kiosk://localhost/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(own_page_path(c.uri), c.path);
    EXPECT_EQ(is_own_page(c.uri), c.path.has_value());
    EXPECT_EQ(may_navigate(c.uri), c.path.has_value());
  }
}

}  // namespace
}  // namespace kiosk::host
