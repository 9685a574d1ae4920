// The command line: the default data folder, --help, --version and the bad options, as the
// program answers them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "config_service_test_support.h"

namespace kiosk::config_service {
namespace {

using testing::ServiceProcess;

TEST(ConfigServiceCommandLine, DefaultDataFolderFollowsXdgThenHome) {
  const auto dir = std::filesystem::temp_directory_path() / ("config-service-home-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  };
  const auto saved_home = saved("HOME");
  const auto saved_xdg = saved("XDG_DATA_HOME");
  struct Case {
    const char* name;
    bool xdg;
    std::filesystem::path expected;
  } cases[] = {
      {"XDG_DATA_HOME set", true, dir / "xdg" / "kioskadmin" / "config-service"},
      {"HOME only", false, dir / "home" / ".local" / "share" / "kioskadmin" / "config-service"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("HOME", (dir / "home").c_str(), 1);
    if (c.xdg) {
      setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    std::string failure;
    auto service = ServiceProcess::start({"--port", "0"}, dir / "log", &failure);
    ASSERT_TRUE(service) << failure;
    EXPECT_EQ(service->stop(), 0);
    EXPECT_TRUE(std::filesystem::exists(c.expected / "config-service.sqlite3"));
  }
  restore("HOME", saved_home);
  restore("XDG_DATA_HOME", saved_xdg);
  std::filesystem::remove_all(dir);
}

TEST(ConfigServiceCommandLine, HelpAndBadOptions) {
  const auto dir = std::filesystem::temp_directory_path() / ("config-service-cli-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* err;
  } cases[] = {
      {{"--help"}, 0, "--allow-origin ORIGIN", ""},
      {{"--version"}, 0, "kiosk-config-service " KIOSK_VERSION "\n", ""},
      {{"--port", "http"}, 2, "", "--port needs a number"},
      {{"--port", "70000"}, 2, "", "--port needs a number"},
      {{"--port"}, 2, "", "--port needs a number"},
      {{"--listen", "0.0.0.0"}, 2, "", "unknown option '--listen'"},
      {{"--restore"}, 2, "", "--restore needs a version number"},
      {{"--restore", "0"}, 2, "", "--restore needs a version number"},
      {{"--restore", "3x"}, 2, "", "--restore needs a version number"},
      {{"--export"}, 2, "", "--export needs a file, or '-'"},
      {{"--reseed", "--history"}, 2, "", "--reseed starts the service"},
      {{"--history", "--data", (dir / "nowhere").string()}, 1, "", "no configuration is stored in"},
      {{"--port", "0", "--data", (dir / "d").string(), "--seed", (dir / "none.json").string()},
       1,
       "",
       "cannot read the seed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::filesystem::remove(dir / "log");
    const auto result = ServiceProcess::run_to_exit(c.args, dir / "log");
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kiosk::config_service
