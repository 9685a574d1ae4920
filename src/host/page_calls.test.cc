/*
 * Checks how calls are matched to replies without any web view: posted texts go through receive,
 * and the resulting call through answers and reply_text. Each test has its own PageCalls, so
 * document numbers start afresh.
 */
#include "host/page_calls.h"

#include <gtest/gtest.h>

namespace kiosk::host {
namespace {

TEST(PageCalls, TheTagIsSplitOffOnlyWhenWellFormed) {
  // One character over the longest tag allowed, 64, so the whole text has to come back as the
  // message.
  const std::string long_tag(65, 'a');
  struct {
    std::string posted, tag, message;
  } cases[] = {
      {"f00d.1\n{\"cmd\":\"quit\"}", "f00d.1", "{\"cmd\":\"quit\"}"},
      {"f00d.2\n", "f00d.2", ""},
      {"A-b.3\nline\nline", "A-b.3", "line\nline"},
      {"{\"cmd\":\"quit\"}", "", "{\"cmd\":\"quit\"}"},
      {"\n{}", "", "\n{}"},
      {"a b\n{}", "", "a b\n{}"},
      {"<script>\n{}", "", "<script>\n{}"},
      {long_tag + "\n{}", "", long_tag + "\n{}"},
      {"", "", ""},
  };
  PageCalls calls;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.posted);
    PageCalls::Call call = calls.receive(c.posted);
    EXPECT_EQ(call.tag, c.tag);
    EXPECT_EQ(call.message, c.message);
  }
}

TEST(PageCalls, TheReplyNamesItsCall) {
  PageCalls calls;
  PageCalls::Call call = calls.receive("d1.7\n{}");
  EXPECT_EQ(calls.reply_text(call, "12:null"), "d1.7\n12:null");
  EXPECT_EQ(calls.reply_text(call, ""), "d1.7\n");  // answered with nothing: the page settles nothing
}

TEST(PageCalls, ACallWithoutTagGetsNoReply) {
  PageCalls calls;
  PageCalls::Call call = calls.receive("{\"cmd\":\"get_logo\"}");
  EXPECT_FALSE(calls.answers(call));
  EXPECT_EQ(calls.reply_text(call, "1:\"x\""), std::nullopt);
}

// The reload case: a call made before the page reloaded answers after it; only the new page's
// own call may settle.
TEST(PageCalls, RepliesToCallsOfAGoneDocumentAreDropped) {
  PageCalls calls;
  PageCalls::Call before = calls.receive("old.1\n{}");
  // The number goes from 0 to 1 here: `before` keeps 0 and is stale, while `after` is stamped with
  // 1.
  calls.new_document();
  PageCalls::Call after = calls.receive("new.1\n{}");
  EXPECT_FALSE(calls.answers(before));
  EXPECT_TRUE(calls.answers(after));
  EXPECT_EQ(calls.reply_text(before, "1:null"), std::nullopt);
  EXPECT_EQ(calls.reply_text(after, "2:null"), "new.1\n2:null");
  // A call that could be answered a moment ago goes stale as well, since the number is compared at
  // reply time.
  calls.new_document();
  EXPECT_EQ(calls.reply_text(after, "2:null"), std::nullopt);
}

}  // namespace
}  // namespace kiosk::host
