#include "host/page_request.h"

#include <gtest/gtest.h>

#include "host/asset_table_test_support.h"

namespace kiosk::host {
namespace {

class PageRequest : public testing::Test {
 protected:
  const std::string html = "<!doctype html><div id=\"root\"></div>";
  const std::string script = "console.log('é')";
  // Declared before `assets`, which points into these buffers; members are initialized in order of
  // declaration.
  std::vector<uint8_t> packed_html = pack(html), packed_script = pack(script);
  const Asset assets[2] = {{"/index.html", packed_html.data(), packed_html.size(), html.size()},
                           {"/assets/index-1a.js", packed_script.data(), packed_script.size(), script.size()}};
  // Counts tokens up from "t1" in place of random ones, so the tests can write out the answer's
  // address.
  ReplyChannel replies{[n = 0]() mutable { return "t" + std::to_string(++n); }};
};

TEST_F(PageRequest, PageFilesFromTheTableAndNothingForOtherOrigins) {
  // A null body means the text is not compared. The favicon is not in the table, so it gets the
  // document with status 200, while a foreign origin gets 404 even for a path that exists.
  struct {
    std::string_view uri;
    int status;
    std::string_view type;
    const std::string* body;
  } cases[] = {
      {"kiosk://localhost/index.html", 200, "text/html; charset=utf-8", &html},
      {"kiosk://localhost/", 200, "text/html; charset=utf-8", &html},
      {"kiosk://localhost", 200, "text/html; charset=utf-8", &html},
      {"kiosk://localhost/assets/index-1a.js?x=1", 200, "text/javascript; charset=utf-8", &script},
      {"kiosk://localhost/favicon.ico", 200, "text/html; charset=utf-8", &html},
      {"kiosk://localhost.evil/index.html", 404, "text/plain; charset=utf-8", nullptr},
      {"kiosk://other/assets/index-1a.js", 404, "text/plain; charset=utf-8", nullptr},
      {"http://127.0.0.1:8811/index.html", 404, "text/plain; charset=utf-8", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    PageResponse response = answer_page_request(c.uri, assets, replies);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.content_type, c.type);
    if (c.body) {
      EXPECT_EQ(response.body, *c.body);
    }
  }
}

TEST_F(PageRequest, ALargeAnswerIsServedOnceToItsOwnOriginOnly) {
  // The two quotes bring the text to the limit plus 2, so it is answered by token rather than
  // inline.
  const std::string large = '"' + std::string(kInlineAnswerLimit, 'A') + '"';
  ASSERT_EQ(replies.reply_for({5, large}), "5@t1");
  // The origin is refused before the token is looked at, so this request does not use the answer
  // up and the next one still finds it.
  EXPECT_EQ(answer_page_request("kiosk://localhost.evil/__kioskadmin/answer/t1", assets, replies).status, 404);
  PageResponse first = answer_page_request("kiosk://localhost/__kioskadmin/answer/t1", assets, replies);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.content_type, "application/json");
  EXPECT_EQ(first.body, large);
  // The first request took the body, so the same address now finds nothing.
  EXPECT_EQ(answer_page_request("kiosk://localhost/__kioskadmin/answer/t1", assets, replies).status, 404);
  EXPECT_EQ(answer_page_request("kiosk://localhost/__kioskadmin/answer/", assets, replies).status, 404);
}

TEST_F(PageRequest, ACorruptFileIsAnErrorAnswerNotACrash) {
  // Three bytes that do not unpack to the 50 the table promises. The failure must come back as
  // status 500, not as an exception.
  const unsigned char junk[] = {1, 2, 3};
  const Asset broken[] = {{"/index.html", junk, sizeof junk, 50}};
  EXPECT_EQ(answer_page_request("kiosk://localhost/index.html", broken, replies).status, 500);
}

TEST_F(PageRequest, HeadersCarryTypePolicyAndNosniff) {
  PageResponse response = answer_page_request("kiosk://localhost/assets/index-1a.js", assets, replies);
  EXPECT_EQ(response_headers(response, "default-src 'self'"),
            (Headers{{"Content-Type", "text/javascript; charset=utf-8"},
                     {"Content-Security-Policy", "default-src 'self'"},
                     {"X-Content-Type-Options", "nosniff"}}));
  // With an empty policy the header is left out altogether rather than sent without a value.
  EXPECT_EQ(response_headers(response, ""),
            (Headers{{"Content-Type", "text/javascript; charset=utf-8"}, {"X-Content-Type-Options", "nosniff"}}));
}

}  // namespace
}  // namespace kiosk::host
