/*
 * Sends JSON messages through dispatch to a table of fake commands and checks which page function
 * is answered and with what value. The fakes record their runs in the fixture, so a test can also
 * tell that a command was not reached. Messages built by call use 11 for success and 22 for
 * failure, which makes a swapped id visible. Unreadable messages and quit are checked for their
 * own kinds of reply.
 */
#include "host/dispatcher.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kiosk::host {
namespace {

using nlohmann::json;

// A table with the shapes the real one has: a text, a list, three texts, none, and quit.
struct Fixture {
  // The commands capture `this`, so a fixture must stay where it was built: those in a copy would
  // still write to the first one's fields.
  std::vector<std::string> ran;
  int quits = 0;
  Dispatcher dispatcher{CommandTable{
      {"get_logo",
       {{"logo", ArgType::Text}},
       [this](const Args& a) {
         ran.push_back("get_logo " + a.text("logo"));
         // The only fake that can fail: the logo "bad" gives a failure outcome, which must come
         // back through the failure id.
         return a.text("logo") == "bad" ? Outcome::failure("Error reading image : x") : Outcome::text("QUJD");
       }},
      {"get_carrousel",
       {{"images", ArgType::TextList}},
       [this](const Args& a) {
         ran.push_back("get_carrousel");
         return Outcome::text_list(a.list("images"));
       }},
      {"delete_carrousel",
       {{"image", ArgType::Text}},
       [this](const Args&) {
         ran.push_back("delete_carrousel");
         return Outcome::null();
       }},
      {"test_tpe",
       {{"urlNepting", ArgType::Text}, {"merchantCode", ArgType::Text}, {"ipTpe", ArgType::Text}},
       [this](const Args&) {
         ran.push_back("test_tpe");
         return Outcome::text("label");
       }},
      {"quit",
       {},
       [this](const Args&) {
         ++quits;
         return Outcome::null();
       },
       false},
  }};
};

std::string call(std::string cmd, json args = json::object()) {
  // Set after the caller's arguments, so an argument named cmd, callback or error would be
  // overwritten.
  args["cmd"] = cmd;
  args["callback"] = 11;
  args["error"] = 22;
  return args.dump();
}

TEST(Dispatcher, AnswersThroughTheRightFunction) {
  // In these braces, a list made only of pairs that start with a string becomes an object, and
  // other lists become arrays: {{"logo", "a.png"}} is an object, {"a", "b"} an array. The rows
  // also show that names match by exact case, that an undeclared key is ignored, and that of two
  // bad arguments only the first declared is reported.
  struct Case {
    std::string message;
    uint32_t function;
    json value;
  } cases[] = {
      {call("get_logo", {{"logo", "a.png"}}), 11, "QUJD"},
      {call("get_logo", {{"logo", "bad"}}), 22, "Error reading image : x"},
      {call("get_carrousel", {{"images", json::array()}}), 11, json::array()},
      {call("get_carrousel", {{"images", {"a", "b"}}}), 11, {"a", "b"}},
      {call("delete_carrousel", {{"image", "a.png"}, {"extra", 5}}), 11, nullptr},
      {call("get_image"), 22, "command get_image not found"},
      {call("Get_Logo", {{"logo", "a"}}), 22, "command Get_Logo not found"},
      {call("get_logo"), 22, "invalid args `logo` for command `get_logo`: command get_logo missing required key logo"},
      {call("get_carrousel", {{"images", nullptr}}), 22,
       "invalid args `images` for command `get_carrousel`: invalid type: null, expected a sequence"},
      {call("get_carrousel", {{"images", "a.png"}}), 22,
       "invalid args `images` for command `get_carrousel`: invalid type: string, expected a sequence"},
      {call("get_carrousel", {{"images", {"a", 3}}}), 22,
       "invalid args `images` for command `get_carrousel`: invalid type: number `3`, expected a string"},
      {call("get_logo", {{"logo", json::object()}}), 22,
       "invalid args `logo` for command `get_logo`: invalid type: map, expected a string"},
      {call("test_tpe", {{"urlNepting", "u"}}), 22,
       "invalid args `merchantCode` for command `test_tpe`: command test_tpe missing required key merchantCode"},
      {call("test_tpe", {{"urlNepting", 1}, {"merchantCode", 2}}), 22,
       "invalid args `urlNepting` for command `test_tpe`: invalid type: number `1`, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Fixture f;
    Reply reply = f.dispatcher.dispatch(c.message);
    // Stops the test here on another kind of reply, for which std::get below would throw.
    ASSERT_TRUE(std::holds_alternative<Answer>(reply));
    const Answer& answer = std::get<Answer>(reply);
    EXPECT_EQ(answer.function_id, c.function);
    // Compared as parsed JSON, so spacing and escapes in the answer do not matter.
    EXPECT_EQ(json::parse(answer.json), c.value);
  }
}

TEST(Dispatcher, RejectedCallsNeverRunTheCommand) {
  Fixture f;
  // The first argument is good and the second missing, so this shows that nothing runs until the
  // whole list is decoded.
  f.dispatcher.dispatch(call("test_tpe", {{"urlNepting", "u"}}));
  f.dispatcher.dispatch(call("get_logo", {{"logo", 4}}));
  EXPECT_TRUE(f.ran.empty());
}

TEST(Dispatcher, UnreadableMessagesGetNoAnswerAndHarmNothing) {
  // 4194304 opening brackets: nesting this deep must end as a parse error and not exhaust the
  // stack.
  std::string huge(4 << 20, '[');
  std::string cases[] = {
      "",
      "not json",
      "[1,2]",
      "\"get_logo\"",
      R"({"callback":1,"error":2})",
      R"({"cmd":5,"callback":1,"error":2})",
      R"({"cmd":"get_logo","error":2,"logo":"a"})",
      R"({"cmd":"get_logo","callback":-1,"error":2,"logo":"a"})",
      R"({"cmd":"get_logo","callback":4294967296,"error":2,"logo":"a"})",
      R"({"cmd":"get_logo","callback":1.5,"error":2,"logo":"a"})",
      R"({"cmd":"get_logo","callback":"1","error":2,"logo":"a"})",
      "{\"cmd\":\"get_logo\",\"callback\":1,\"error\":2,\"logo\":\"\xff\xfe\"}",
      R"({"cmd":"get_logo","callback":1,"error":2,"logo":"\ud800"})",
      huge,
  };
  // Shared by all the messages, so harm done by one would show in those after it and in the valid
  // call at the end.
  Fixture f;
  for (const std::string& message : cases) {
    // Cut to 80 characters so that the huge message does not flood a failure report.
    SCOPED_TRACE(message.substr(0, 80));
    Reply reply = f.dispatcher.dispatch(message);
    ASSERT_TRUE(std::holds_alternative<Unreadable>(reply));
    EXPECT_FALSE(std::get<Unreadable>(reply).error.empty());
  }
  EXPECT_TRUE(f.ran.empty());
  // The next call is served as usual.
  Reply next = f.dispatcher.dispatch(call("get_logo", {{"logo", "a.png"}}));
  ASSERT_TRUE(std::holds_alternative<Answer>(next));
  EXPECT_EQ(std::get<Answer>(next).function_id, 11u);
}

TEST(Dispatcher, QuitRunsAndAnswersNothing) {
  Fixture f;
  // The fake returns an outcome, but its command is marked as not answering, so the reply is
  // Silence; the counter proves that it ran.
  EXPECT_TRUE(std::holds_alternative<Silence>(f.dispatcher.dispatch(call("quit"))));
  EXPECT_EQ(f.quits, 1);
}

TEST(Dispatcher, LargeIdsAndFloatsThatAreWholeNumbersAreAccepted) {
  Fixture f;
  // 4294967295 is the largest id accepted, and 3.0 is read as a float and becomes 3. The logo
  // "bad" makes the command fail, so the answer carries the error id.
  Reply reply = f.dispatcher.dispatch(R"({"cmd":"get_logo","callback":4294967295,"error":3.0,"logo":"bad"})");
  ASSERT_TRUE(std::holds_alternative<Answer>(reply));
  EXPECT_EQ(std::get<Answer>(reply).function_id, 3u);
}

}  // namespace
}  // namespace kiosk::host
