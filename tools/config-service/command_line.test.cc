// The command line: the default data folder, --help, --version and the bad options, as the
// program answers them, and the parser taking only whole spellings of its options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "command_line.h"
#include "config_service_test_support.h"

namespace kiosk::config_service {
namespace {

using testing::ServiceProcess;

// Starts the service without --data, so it has to choose the folder itself, and looks for the
// database there. HOME is set in both cases, which makes the first one show that XDG_DATA_HOME
// goes before it.
TEST(ConfigServiceCommandLine, DefaultDataFolderFollowsXdgThenHome) {
  const auto dir = std::filesystem::temp_directory_path() / ("config-service-home-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The optional tells an unset variable from an empty one, so that restore can unset it again.
  // The value is copied because a later setenv may invalidate the pointer getenv gave.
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
    // Nothing in this test creates the home or xdg folder: the service has to make the whole path.
    // The variables are set before the start because a child process gets its environment then.
    setenv("HOME", (dir / "home").c_str(), 1);
    if (c.xdg) {
      setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    std::string failure;
    // Port 0 lets the system pick a free port, so the test does not clash with a service already
    // listening on the default one.
    auto service = ServiceProcess::start({"--port", "0"}, dir / "log", &failure);
    ASSERT_TRUE(service) << failure;
    EXPECT_EQ(service->stop(), 0);
    EXPECT_TRUE(std::filesystem::exists(c.expected / "config-service.sqlite3"));
  }
  restore("HOME", saved_home);
  restore("XDG_DATA_HOME", saved_xdg);
  std::filesystem::remove_all(dir);
}

// Runs the program to its end for each case and checks its exit status: 0 for help and version, 2
// for a command line that is refused, 1 when the options are well formed but the stored record or
// the seed cannot be read.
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
    // Both the log and the folders of the cases lie under dir; removing the log gives each run a
    // fresh one.
    std::filesystem::remove(dir / "log");
    const auto result = ServiceProcess::run_to_exit(c.args, dir / "log");
    EXPECT_EQ(result.status, c.status);
    // The expected text need only be a part of the output, so a case can give the start of a
    // message: "--port needs a number" fits both the missing value and the one out of range.
    EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  std::filesystem::remove_all(dir);
}

// What a parse gave, in one line a case can name.
std::string described(const Options& o) {
  // Port, data and seed are written in every case, the rest only when it differs from its default.
  // An option that changed a field it should leave alone would thus show up as extra text.
  std::ostringstream text;
  text << "port " << o.port << ", data '" << o.data_dir.string() << "', seed '" << o.seed_file.string() << "'";
  for (const auto& origin : o.extra_origins) text << ", origin " << origin;
  if (o.reseed) text << ", reseed";
  if (o.help) text << ", help";
  if (o.version_only) text << ", version";
  // Written as the enum's number, so the expected texts depend on the order of Command: kRestore
  // is 2, and "--restore 7" gives "command 2 7". Adding a command before the last one shifts those
  // after it.
  if (o.command != Command::kServe) text << ", command " << static_cast<int>(o.command);
  if (o.version != 0) text << " " << o.version;
  if (!o.file.empty()) text << " " << o.file.string();
  return text.str();
}

// Calls the parser directly, with no service started. The cases run one after another in one
// process, many after a parse that broke off midway, so they also rely on getopt being started
// afresh each time. Some fix which problem is told first: in "extra --port x" the parser stops at
// "extra" and does not reach the bad port, while in "--restore --history" the second word is taken
// as the version and refused.
TEST(ConfigServiceCommandLine, TakesOnlyTheWholeSpellingOfEachOption) {
  // [arguments, the parse described or the problem's text]
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "port 8811, data '', seed ''"},
      {{"-h"}, "port 8811, data '', seed '', help"},
      {{"--port", "0", "--data", "d", "--seed", "s.json", "--reseed"}, "port 0, data 'd', seed 's.json', reseed"},
      {{"--allow-origin", "http://a", "--allow-origin", "http://b"},
       "port 8811, data '', seed '', origin http://a, origin http://b"},
      // A value is the next word, even one that looks like an option.
      {{"--data", "--port", "--history"}, "port 8811, data '--port', seed '', command 1"},
      {{"--restore", "7"}, "port 8811, data '', seed '', command 2 7"},
      {{"--export", "-"}, "port 8811, data '', seed '', command 3 -"},
      {{"--import", "r.json"}, "port 8811, data '', seed '', command 4 r.json"},
      {{"--version", "--reset-password"}, "port 8811, data '', seed '', version, command 5"},
      {{"--setup-code"}, "port 8811, data '', seed '', command 6"},
      {{"--restore", "--history"}, "--restore needs a version number (see --history)"},
      {{"--por", "1"}, "unknown option '--por'"},
      {{"--he"}, "unknown option '--he'"},
      {{"--h"}, "unknown option '--h'"},
      {{"--port=5"}, "unknown option '--port=5'"},
      {{"--reseed=yes"}, "unknown option '--reseed=yes'"},
      {{"-hh"}, "unknown option '-hh'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--"}, "unknown option '--'"},
      {{"-"}, "unknown option '-'"},
      {{"--help", "extra"}, "unknown option 'extra'"},
      {{"extra", "--port", "x"}, "unknown option 'extra'"},
      {{"--history", "--restore"},
       "give one of --history, --restore, --export, --import, --reset-password, --setup-code at a time"},
      {{"--setup-code", "--reseed"},
       "--reseed starts the service: it does not go with --history, --restore, --export, --import, "
       "--reset-password or --setup-code"},
      {{"--allow-origin", ""}, "--allow-origin needs an origin"},
      {{"--port", "-1"}, "--port needs a number from 0 to 65535, not '-1'"},
  };
  for (const auto& [args, expected] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const auto parsed = parse_command_line(args);
    // A success is compared by its description and a failure by its problem text, so a case also
    // fails when the parse succeeds where a problem was expected, or the other way round.
    EXPECT_EQ(parsed ? described(*parsed) : parsed.error().text, expected);
  }
}

// The pieces include line breaks and padding, so they fix the layout as well as the words. "--port
// N" is padded until its text starts after 24 characters, and "--allow-origin ORIGIN" keeps a
// single blank. The heading is matched together with the start of the --history line, which fixes
// its place just before the first action.
TEST(ConfigServiceCommandLine, HelpPrintsEachOptionBesideItsText) {
  const std::string usage = usage_text();
  for (const char* line : {
           "usage: kiosk-config-service [options]\n",
           "\n  --port N              port to listen on (default 8811; 0 picks a free one)\n",
           "\n  --data DIR            folder of the SQLite file (default\n"
           "                        $XDG_DATA_HOME/kioskadmin/config-service, else\n",
           "\n  --allow-origin ORIGIN also answer pages from ORIGIN (repeatable)\n",
           "\nActing on the --data folder's record, then exiting (safe while it serves):\n  --history   ",
           "\n  --setup-code          print the one-time setup code",
       }) {
    // On failure the message shows the missing piece and then the whole help text, so a shifted
    // column can be seen at once.
    EXPECT_NE(usage.find(line), std::string::npos) << line << "\nin:\n" << usage;
  }
}

}  // namespace
}  // namespace kiosk::config_service
