#include "payment/payment_commands.h"

#include <gtest/gtest.h>

#include "payment/simulator_test_support.h"
#ifdef _WIN32
#include <windows.h>

#include "platform/platform_test_support_win32.h"
#include "platform/text_win32.h"
#endif

namespace kiosk::payment {
namespace {

using nlohmann::json;

class PaymentCommandsTest : public SimulatorFixture {};

TEST_F(PaymentCommandsTest, TestTpeTakesThreeTextsInOrder) {
  std::vector<host::Command> commands = payment_commands(paths_);
  ASSERT_EQ(commands.size(), 1u);
  const host::Command& command = commands[0];
  EXPECT_EQ(command.name, "test_tpe");
  EXPECT_TRUE(command.answers);
  // Stops the test on a wrong count, because the loop below indexes three entries.
  ASSERT_EQ(command.args.size(), 3u);
  const char* keys[] = {"urlNepting", "merchantCode", "ipTpe"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(keys[i]);
    EXPECT_EQ(command.args[i].key, keys[i]);
    EXPECT_EQ(command.args[i].type, host::ArgType::Text);
  }
}

// The real command: the library from the resources folder, the built-in scenario, real pauses.
TEST_F(PaymentCommandsTest, TestTpeRunsTheLibraryFromTheResourcesFolder) {
  // The fixture's setup creates no resources folder; this makes it and copies the simulator in
  // under the platform's library name.
  install(KIOSK_SIMULATOR);
  host::Command command = payment_commands(paths_)[0];
  host::Outcome outcome = command.run(
      host::Args({{"urlNepting", "http://127.0.0.1:9/ws"}, {"merchantCode", "M-7"}, {"ipTpe", "127.0.0.1"}}));
  ASSERT_TRUE(outcome.ok()) << outcome.json();
  EXPECT_EQ(json::parse(outcome.json()), "RESTAURANT DEMO");
  // A successful run writes nothing to the error log.
  EXPECT_TRUE(log_.empty());

  std::vector<json> records = calls();
  // Guards the fixed index 1 used below. Record 0 precedes the connection and is not checked here.
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records[1]["call"], "InitNepLib");
  EXPECT_EQ(records[1]["args"], json::array({"127.0.0.1"}));
  bool request_seen = false;
  for (const json& record : records) {
    // Other calls and messages may be logged in between, so the loop picks out sends of the
    // message whose handle is m1.
    if (record["call"] != "SendNepMessage" || record["handle"] != "m1") continue;
    request_seen = true;
    // Fields are logged as name and value pairs in the order they were set, so indexes 3 and 4 pin
    // the position as well as the content.
    EXPECT_EQ(record["fields"][3], json({"WEB_SERVICE_URL", "http://127.0.0.1:9/ws"}));
    EXPECT_EQ(record["fields"][4], json({"MERCHANT_CODE", "M-7"}));
  }
  EXPECT_TRUE(request_seen);
  // The library is dropped before the command returns, so unloading is the last thing recorded.
  EXPECT_EQ(records.back()["call"], "unload");
}

TEST_F(PaymentCommandsTest, TestTpeFailsWhenTheLibraryIsNotInstalled) {
  host::Command command = payment_commands(paths_)[0];
  host::Outcome outcome = command.run(host::Args({{"urlNepting", ""}, {"merchantCode", ""}, {"ipTpe", ""}}));
  ASSERT_FALSE(outcome.ok());
  std::string text = json::parse(outcome.json());
  EXPECT_EQ(text, missing_library_text(payment_library_path(paths_)));
  drop_loader_line();
  EXPECT_EQ(log_, std::vector<std::string>{"[ERROR] " + text});
}

#ifdef _WIN32
// As installed: the library beside the program, whatever the current folder (only the shortcut
// sets it). One in the current folder's resources, or found along the system's search, is never
// loaded; nor by its bare name once the program has restricted the search at start.
TEST_F(PaymentCommandsTest, TestTpeLoadsTheLibraryBesideTheProgramOnly) {
  namespace fs = std::filesystem;
  const fs::path resources = platform::widen(platform::program_folder() + "\\resources");
  const std::string beside = platform::narrow((resources / L"NepPosDLL64.dll").wstring());
  EXPECT_EQ(payment_library_path(platform::default_paths()), beside);
  ASSERT_FALSE(fs::exists(resources)) << "the test's own folder has no resources";
  const host::Args args({{"urlNepting", "http://127.0.0.1:9/ws"}, {"merchantCode", "M-7"}, {"ipTpe", "127.0.0.1"}});

  install(KIOSK_SIMULATOR);  // in the current folder's resources\, as a user might plant it
  fs::copy_file(utf8_path(KIOSK_SIMULATOR), folder_ / L"NepPosDLL64.dll");
  const fs::path previous = fs::current_path();
  fs::current_path(folder_);
  host::Outcome planted = payment_commands(platform::default_paths())[0].run(args);
  // Read now: the loads below write to the same log.
  const bool planted_loaded = !calls().empty();
  EXPECT_FALSE(platform::DynamicLibrary::load("resources\\NepPosDLL64.dll").ok()) << "a relative path";
  platform::restrict_library_search();
  HMODULE by_name = ::LoadLibraryW(L"NepPosDLL64.dll");
  if (by_name) ::FreeLibrary(by_name);
  // Wine 8 keeps looking in the current folder for a bare name after SetDefaultDllDirectories;
  // Windows does not (only a Windows machine confirms it).
  if (!platform::test_support::under_wine()) {
    EXPECT_EQ(by_name, nullptr) << "found in the current folder by its bare name";
  }
  log_.clear();

  fs::create_directories(resources);
  fs::copy_file(utf8_path(KIOSK_SIMULATOR), resources / L"NepPosDLL64.dll");
  host::Outcome installed = payment_commands(platform::default_paths())[0].run(args);
  fs::current_path(previous);
  fs::remove_all(resources);

  ASSERT_FALSE(planted.ok());
  EXPECT_EQ(json::parse(planted.json()), missing_library_text(beside));
  EXPECT_FALSE(planted_loaded) << "the planted library was loaded";
  ASSERT_TRUE(installed.ok()) << installed.json();
  EXPECT_EQ(json::parse(installed.json()), "RESTAURANT DEMO");
}
#else
// As installed: the library's path is relative to the working folder, the installation folder
// (the launcher starts the program there).
TEST_F(PaymentCommandsTest, TestTpeFindsTheLibraryInTheWorkingFoldersResources) {
  const std::string installed = "resources/libNepPosDLL64.so";
  EXPECT_EQ(payment_library_path(platform::default_paths()), installed);
  install(KIOSK_SIMULATOR);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  host::Outcome outcome = payment_commands(platform::default_paths())[0].run(
      host::Args({{"urlNepting", "http://127.0.0.1:9/ws"}, {"merchantCode", "M-7"}, {"ipTpe", "127.0.0.1"}}));
  std::filesystem::current_path(previous);
  ASSERT_TRUE(outcome.ok()) << outcome.json();
  EXPECT_EQ(json::parse(outcome.json()), "RESTAURANT DEMO");
}
#endif

}  // namespace
}  // namespace kiosk::payment
