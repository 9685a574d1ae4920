// The program's command table as the Windows build links it, driven through the dispatcher with
// the messages the page posts: the seven names, their arguments' decoding, and commands that run
// for real on a folder of the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "host/dispatcher.h"
#include "host/entry_point.h"
#include "main/command_table.h"
#include "platform/paths.h"
#include "platform/text_win32.h"

namespace kiosk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class CommandTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::ofstream(folder_ / L"Logo é.png", std::ios::binary) << "abc";
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The answer to one posted message, as {"id": N, "value": ...}, or null for no answer.
  json post(const json& message) {
    host::Reply reply = dispatcher_.dispatch(message.dump());
    if (const auto* answer = std::get_if<host::Answer>(&reply))
      return {{"id", answer->function_id}, {"value", json::parse(answer->json)}};
    if (const auto* unreadable = std::get_if<host::Unreadable>(&reply)) return {{"unreadable", unreadable->error}};
    return nullptr;
  }
  static json call(const std::string& name, json args = json::object()) {
    args["cmd"] = name;
    args["callback"] = 1;
    args["error"] = 2;
    return args;
  }

  const fs::path folder_ = fs::temp_directory_path() / L"kiosk-command-table";
  images::ImageCommands images_{platform::narrow(folder_.wstring()) + "\\",
                                [] { return std::optional<std::string>(); }};
  platform::Paths paths_ = platform::default_paths();
  int quits_ = 0;
  host::Dispatcher dispatcher_{make_command_table(images_, paths_, [this] { ++quits_; })};
};

TEST_F(CommandTableTest, TheSevenCommandsAnswerThroughTheDispatcher) {
  struct {
    json message;
    int id;
    std::optional<json> value;  // none: a failure text of the command's own
  } cases[] = {
      {call("get_logo", {{"logo", "Logo é.png"}}), 1, "YWJj"},
      {call("get_carrousel", {{"images", {"Logo é.png", "absent.png"}}}), 1, json{"YWJj", ""}},
      {call("get_carrousel", {{"images", json::array()}}), 1, json::array()},
      {call("delete_carrousel", {{"image", "absent.png"}}), 1, nullptr},
      {call("select_and_save_image"), 2, "Pas de fichier sélectionné"},
      {call("test_ticket", {{"data", {"a"}}}), 2, std::nullopt},
      {call("test_tpe", {{"urlNepting", "u"}}), 2,
       "invalid args `merchantCode` for command `test_tpe`: command test_tpe missing required key merchantCode"},
      {call("Get_Logo", {{"logo", "x"}}), 2, "command Get_Logo not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.dump());
    json answer = post(c.message);
    EXPECT_EQ(answer["id"], c.id) << answer.dump();
    if (c.value) {
      EXPECT_EQ(answer["value"], *c.value);
    }
  }
  EXPECT_EQ(quits_, 0);
  EXPECT_EQ(post(call("quit")), nullptr) << "quit is never answered";
  EXPECT_EQ(quits_, 1);
}

TEST_F(CommandTableTest, TheEntryPointIsLinkedForThePage) {
  std::string script = host::entry_point_script(host::kWebKitTransport, "kioskadmin");
  EXPECT_NE(script.find("\"kioskadmin\""), std::string::npos);
  EXPECT_NE(script.find("__kioskadmin_invoke"), std::string::npos);
}

}  // namespace
}  // namespace kiosk
