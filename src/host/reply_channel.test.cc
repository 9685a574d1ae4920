/*
 * Checks both ways an answer can travel and the life of a kept one: stored by reply_for, then
 * removed by take or clear. A counter stands in for the random tokens, so the first kept answer is
 * t1 and the second t2. The last test covers the path parsing that yields a token.
 */
#include "host/reply_channel.h"

#include <gtest/gtest.h>

namespace kiosk::host {
namespace {

// Tokens from a counter, so the replies can be compared whole.
ReplyChannel counting_channel() {
  return ReplyChannel([next = 0]() mutable { return "t" + std::to_string(++next); });
}

TEST(ReplyChannel, SmallAnswersTravelInTheReplyLargeOnesByToken) {
  // The two quotes count: 65534 letters make 65536 bytes, exactly the limit and still sent inline;
  // one letter more makes 65537 and goes by token.
  const std::string at_limit = '"' + std::string(kInlineAnswerLimit - 2, 'A') + '"';
  const std::string over_limit = '"' + std::string(kInlineAnswerLimit - 1, 'A') + '"';
  struct {
    Answer answer;
    std::string reply;
  } cases[] = {
      {{7, "null"}, "7:null"},
      {{4294967295u, "\"Pas de fichier sélectionné\""}, "4294967295:\"Pas de fichier sélectionné\""},
      {{0, "[]"}, "0:[]"},
      {{12, at_limit}, "12:" + at_limit},
      {{13, over_limit}, "13@t1"},
  };
  ReplyChannel channel = counting_channel();
  for (auto& c : cases) {
    SCOPED_TRACE(c.reply.substr(0, 16));
    EXPECT_EQ(channel.reply_for(c.answer), c.reply);
  }
  // One channel serves the whole table, so this also shows that the four inline answers were not
  // stored.
  EXPECT_EQ(channel.kept(), 1u);
}

TEST(ReplyChannel, AKeptAnswerIsTakenOnceAndWhole) {
  ReplyChannel channel = counting_channel();
  const std::string first = '"' + std::string(kInlineAnswerLimit, 'x') + '"';
  const std::string second = '"' + std::string(kInlineAnswerLimit, 'y') + '"';
  EXPECT_EQ(channel.reply_for({1, first}), "1@t1");
  EXPECT_EQ(channel.reply_for({2, second}), "2@t2");
  // Taken in the reverse order of storing: a token finds its own answer, whichever came first.
  EXPECT_EQ(channel.take("t2"), second);
  EXPECT_EQ(channel.take("t2"), std::nullopt);
  EXPECT_EQ(channel.take("t3"), std::nullopt);
  EXPECT_EQ(channel.take(""), std::nullopt);
  EXPECT_EQ(channel.take("t1"), first);
  EXPECT_EQ(channel.kept(), 0u);
}

TEST(ReplyChannel, ClearForgetsAnswersTheGonePageWasGiven) {
  ReplyChannel channel = counting_channel();
  channel.reply_for({1, std::string(kInlineAnswerLimit + 1, '1')});
  channel.clear();
  EXPECT_EQ(channel.kept(), 0u);
  EXPECT_EQ(channel.take("t1"), std::nullopt);
}

TEST(AnswerToken, OnlyUnderTheAnswerPath) {
  struct {
    std::string_view path;
    std::optional<std::string_view> token;
  } cases[] = {
      {"/__kioskadmin/answer/3fa9", "3fa9"},
      {"/__kioskadmin/answer/", ""},
      {"/__kioskadmin/answer", std::nullopt},
      {"/index.html", std::nullopt},
      {"/assets/__kioskadmin/answer/3fa9", std::nullopt},
      {"", std::nullopt},
  };
  // The bare answer path gives an empty token, not nullopt: it lies under the prefix, and it is
  // left to take() to find nothing there.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(answer_token(c.path), c.token);
  }
}

}  // namespace
}  // namespace kiosk::host
