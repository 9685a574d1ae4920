// How the ticket reaches the printer: each platform's command, and the real start of a fake
// `lp` found on the PATH.
#include "ticket/printing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/process_start.h"
#include "ticket/ticket_commands.h"
#include "ticket/ticket_test_support.h"

namespace kiosk::ticket {
namespace {

using namespace test_support;
using ::testing::ElementsAre;

TEST(PrintLaunch, PowerShellGetsTheReaderCommandAsOneArgument) {
  const std::string expected =
      "Start-Process -FilePath \"resources\\SumatraPDF.exe\" -ArgumentList "
      "\"-print-to-default `\"$env:TEMP\\test.pdf`\"\" -PassThru";
  PrintLaunch launch = powershell_print_launch("C:\\Windows\\system32", "C:\\Program Files\\kioskadmin");
  EXPECT_EQ(launch.program, "C:\\Windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe");
  EXPECT_EQ(launch.folder, "C:\\Program Files\\kioskadmin") << "where \"resources\\SumatraPDF.exe\" is";
  ASSERT_EQ(launch.args.size(), 1u);
  EXPECT_EQ(launch.args[0], expected);
  EXPECT_EQ(launch.args[0].size(), 117u);
}

TEST(PrintLaunch, LpGetsThePathAsOneArgumentNeverAsAnOption) {
  struct Case {
    std::string path, argument;
  } cases[] = {
      {"/tmp/test.pdf", "/tmp/test.pdf"},
      {"/tmp/dossier avec espaces/test.pdf", "/tmp/dossier avec espaces/test.pdf"},
      {"-d imprimante/test.pdf", "./-d imprimante/test.pdf"},
      {"relatif/test.pdf", "./relatif/test.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    PrintLaunch launch = lp_print_launch(c.path);
    EXPECT_EQ(launch.program, "lp");
    EXPECT_THAT(launch.args, ElementsAre(c.argument));
  }
}

TEST(TicketPath, TestPdfInTheTemporaryFolder) {
  EXPECT_EQ(windows_ticket_path("C:\\Users\\Borne\\AppData\\Local\\Temp"),
            "C:\\Users\\Borne\\AppData\\Local\\Temp\\test.pdf");
  EXPECT_EQ(posix_ticket_path("/tmp"), "/tmp/test.pdf");
  EXPECT_EQ(posix_ticket_path("/var/tmp/"), "/var/tmp/test.pdf");
}

// A fake `lp` first on the PATH that records its process id and arguments, then whether the
// file it was given exists. The record appears whole (renamed into place).
class FakeLpTest : public test_support::TicketFixture {
 protected:
  void SetUp() override {
    TicketFixture::SetUp();
    fs::create_directories(root_ / "bin");
    record_ = root_ / "lp-record";
    std::string record = shell_quote(record_.string());
    write_file(root_ / "bin" / "lp",
               "#!/bin/sh\n"
               "{ echo \"$$\"; echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done;"
               " if [ -f \"$1\" ]; then echo present; fi; } > " +
                   record + ".part && mv " + record + ".part " + record + "\n");
    fs::permissions(root_ / "bin" / "lp", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    ::setenv("PATH", ((root_ / "bin").string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", saved_path_.c_str(), 1);
    TicketFixture::TearDown();
  }

  // The recorded lines, once the fake has run (it is never waited for, so poll).
  std::vector<std::string> recorded() {
    for (int i = 0; i < 500 && !fs::exists(record_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<std::string> lines;
    std::istringstream in(read_file(record_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static bool has_children() {
    errno = 0;
    return !(::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD);
  }

  fs::path record_;
  std::string saved_path_;
};

TEST_F(FakeLpTest, TheCommandPrintsAPathWithSpacesAndQuotesAsOneArgument) {
  // A shell would split, expand or run parts of this name.
  fs::path temp = root_ / "dossier temp 'a' \"b\" $(touch pwned) ; *";
  fs::create_directories(temp);
  platform::Paths where = paths();
  where.temp_folder = temp.string();

  std::vector<host::Command> commands = ticket_commands(where);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].name, "test_ticket");
  ASSERT_EQ(commands[0].args.size(), 1u);
  EXPECT_EQ(commands[0].args[0].key, "data");
  EXPECT_EQ(commands[0].args[0].type, host::ArgType::TextList);
  EXPECT_TRUE(commands[0].answers);

  host::Outcome outcome =
      commands[0].run(host::Args({{"data", std::vector<std::string>{"Chez Nous", "Rue", "14/12/2025", "09:26:00"}}}));
  ASSERT_TRUE(outcome.ok()) << outcome.json();
  EXPECT_EQ(outcome.json(), "null");
  EXPECT_THAT(log_, ElementsAre("Impression réussie"));
  EXPECT_FALSE(has_children()) << "the printing is never waited for and leaves no zombie";

  std::vector<std::string> lines = recorded();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "1");
  EXPECT_EQ(lines[2], "[" + (temp / "test.pdf").string() + "]");
  EXPECT_EQ(lines[3], "present");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(temp / "pwned"));
}

TEST_F(FakeLpTest, StartDetachedAnswersTheProgramsOwnIdAndKeepsArgumentsWhole) {
  std::vector<std::string> args = {"", "a b", "$HOME", "x;y"};
  platform::Result<long> started = platform::start_detached("lp", args);
  ASSERT_TRUE(started.ok()) << started.error().text;
  EXPECT_FALSE(has_children());
  EXPECT_THAT(recorded(), ElementsAre(std::to_string(*started), "4", "[]", "[a b]", "[$HOME]", "[x;y]"));
}

TEST_F(FakeLpTest, WithoutLpTheCommandFailsAfterWritingTheFile) {
  ::setenv("PATH", (root_ / "empty").string().c_str(), 1);
  host::Outcome outcome = test_ticket({"a", "b", "c", "d"}, paths(), platform::start_detached);
  ASSERT_FALSE(outcome.ok());
  EXPECT_THAT(outcome.json(), ::testing::HasSubstr("Impossible de lancer l'impression (lp) : "));
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(fs::exists(pdf()));
}

}  // namespace
}  // namespace kiosk::ticket
