// How the ticket reaches the printer: each platform's command, and the real run of a fake `lp`
// found on the PATH.
#include "ticket/printing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>

#include "platform/process_run.h"
#include "ticket/pdf_render.h"
#include "ticket/ticket_commands.h"
#include "ticket/ticket_test_support.h"

namespace kiosk::ticket {
namespace {

using namespace test_support;
using ::testing::ElementsAre;

// The whole Start-Process line has to stay a single element of args, so that PowerShell receives
// it as one command. `$env:TEMP` is expected literally here, because PowerShell expands it and the
// C++ code does not.
TEST(PrintLaunch, PowerShellGetsTheReaderCommandAsOneArgument) {
  const std::string expected =
      "Start-Process -FilePath \"resources\\SumatraPDF.exe\" -ArgumentList "
      "\"-print-to-default `\"$env:TEMP\\test.pdf`\"\" -PassThru";
  PrintLaunch launch = powershell_print_launch("C:\\Windows\\system32", "C:\\Program Files\\kioskadmin");
  EXPECT_EQ(launch.program, "C:\\Windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe");
  EXPECT_EQ(launch.folder, "C:\\Program Files\\kioskadmin") << "where \"resources\\SumatraPDF.exe\" is";
  ASSERT_EQ(launch.args.size(), 1u);
  EXPECT_EQ(launch.args[0], expected);
  // An escaped quote or backslash counts as one character: the two literals hold 65 and 52, so
  // 117. A lost backtick or a doubled backslash changes the sum.
  EXPECT_EQ(launch.args[0].size(), 117u);
}

TEST(PrintLaunch, LpReadsTheCutTicketOnTheRollAtTheTopUnscaled) {
  // The height is rounded up to tenths after taking off 1e-6: 95.25 gives 952.5 tenths, then 953,
  // written 95.3. The 1e-6 keeps 95.2 at 952 tenths even if the multiplication lands a hair above
  // it.
  struct Case {
    double height_mm;
    std::string media;
  } cases[] = {
      {95.25, "media=Custom.80x95.3mm"},  // rounded up: the roll is never cut into the margin
      {95.2, "media=Custom.80x95.2mm"},
      {100, "media=Custom.80x100.0mm"},
      {3275.97, "media=Custom.80x3276.0mm"},
  };
  // The decimal mark stays a point whatever the locale (GTK sets the user's).
  const char* previous = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height_mm);
    platform::ProgramCall call = lp_print_call(c.height_mm);
    EXPECT_EQ(call.program, "lp");
    EXPECT_TRUE(call.environment.empty()) << "lp speaks the user's language";
    // No file among the arguments: lp reads the ticket from its standard input.
    EXPECT_THAT(call.args,
                ElementsAre("-t", "Ticket de test", "-o", c.media, "-o", "position=top", "-o", "print-scaling=none"));
  }
  // setlocale answers null when fr_FR.UTF-8 is not installed: the cases then ran in the locale
  // already set and there is nothing to undo. On success it answers the name of the new locale, so
  // the one to go back to is given outright.
  if (previous) std::setlocale(LC_NUMERIC, "C");
}

TEST(PrintLaunch, LpsEndDecidesTheLogLines) {
  struct Case {
    const char* label;
    // Filled in the order in_time, exit_status, errors, output. Standard output is read only when
    // errors is empty, as the "oops" case shows.
    platform::Finished finished;
    std::vector<std::string> lines;
  } cases[] = {
      {"queued", {true, 0, "", "request id is Recu-3 (0 file(s))\n"}, {"Impression réussie"}},
      {"no default destination",
       {true, 1, "lp: Error - No default destination.\n", ""},
       {"[ERROR] Echec impression", "[ERROR] lp: Error - No default destination."}},
      {"refusing queue, two lines with blanks",
       {true, 1, "lp: Error - The printer or class is not shared.\r\n\n  \nlp: second line  \n", ""},
       {"[ERROR] Echec impression", "[ERROR] lp: Error - The printer or class is not shared.",
        "[ERROR] lp: second line"}},
      {"message on standard output only", {true, 2, "", "oops\n"}, {"[ERROR] Echec impression", "[ERROR] oops"}},
      {"silent failure", {true, 3, "", ""}, {"[ERROR] Echec impression", "[ERROR] lp a échoué (code 3)"}},
      {"killed by a signal", {true, -1, "", ""}, {"[ERROR] Echec impression", "[ERROR] lp a échoué (code -1)"}},
      {"stopped at the bound",
       {false, -1, "lp: waiting\n", ""},
       {"[ERROR] Echec impression", "[ERROR] lp n'a pas répondu en 5 s : arrêté", "[ERROR] lp: waiting"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The "code" line appears only when nothing else follows the heading. A program stopped at the
    // bound already has its "pas répondu" line, so its -1 is not printed.
    EXPECT_EQ(lp_log_lines(c.finished), c.lines);
  }
}

TEST(PrintLaunch, AStoppedQueueIsToldFromLpstat) {
  EXPECT_EQ(lp_job_queue("request id is Recu-3 (0 file(s))\n"), "Recu");
  // The queue name may itself hold dashes and digits. The greedy match gives back only the last
  // dash and number before " (", so Caisse-2-bis-41 loses just -41, and the words around it may be
  // in any language.
  EXPECT_EQ(lp_job_queue("l'identifiant de requête est Caisse-2-bis-41 (1 fichier(s))"), "Caisse-2-bis");
  EXPECT_EQ(lp_job_queue(""), "");
  EXPECT_EQ(lp_job_queue("request id is ?"), "");
  platform::ProgramCall lpstat = lpstat_call("Recu");
  EXPECT_EQ(lpstat.program, "lpstat");
  EXPECT_THAT(lpstat.args, ElementsAre("-p", "Recu"));
  EXPECT_THAT(lpstat.environment, ElementsAre("LC_ALL=C"));

  struct Case {
    const char* label;
    // Same field order as above. The time bound and the exit status are tested before the text, so
    // the last case gives no line although its output says "disabled".
    platform::Finished lpstat;
    std::vector<std::string> lines;
  } cases[] = {
      {"stopped with a message",
       {true, 0, "", "printer Recu disabled since Fri Dec 18 14:18:57 2026 -\n\tCapot ouvert\n"},
       {"[ERROR] Impression en attente, file arrêtée : printer Recu disabled since Fri Dec 18 14:18:57 2026 - "
        "Capot ouvert"}},
      {"stopped",
       {true, 0, "", "printer Recu disabled since Fri Dec 18 14:18:57 2026 -\n"},
       {"[ERROR] Impression en attente, file arrêtée : printer Recu disabled since Fri Dec 18 14:18:57 2026 -"}},
      {"idle", {true, 0, "", "printer Recu is idle.  enabled since Fri Dec 18 14:18:57 2026\n"}, {}},
      {"printing", {true, 0, "", "printer Recu now printing Recu-4.  enabled since Fri Dec 18 2026\n"}, {}},
      {"lpstat failed", {true, 1, "lpstat: Invalid destination name in list \"Recu\".\n", ""}, {}},
      {"lpstat stopped at the bound", {false, -1, "", "printer Recu disabled since"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each line of lpstat's output is trimmed and joined to the one before by a single space,
    // which turns the tab before "Capot ouvert" into a space. An empty list means there is nothing
    // to report about the queue.
    EXPECT_EQ(stopped_queue_lines(c.lpstat), c.lines);
  }
}

TEST(TicketPath, TestPdfInTheTemporaryFolder) {
  EXPECT_EQ(windows_ticket_path("C:\\Users\\Borne\\AppData\\Local\\Temp"),
            "C:\\Users\\Borne\\AppData\\Local\\Temp\\test.pdf");
  EXPECT_EQ(posix_ticket_path("/tmp"), "/tmp/test.pdf");
  // A slash already at the end is not doubled.
  EXPECT_EQ(posix_ticket_path("/var/tmp/"), "/var/tmp/test.pdf");
}

// A fake `lp` first on the PATH, written per test; the real command and the real runner.
class FakeLpTest : public test_support::TicketFixture {
 protected:
  // The base fixture goes first because root_ is used right after it. The fake folder is put in
  // front of the old PATH rather than replacing it, since the scripts still need tools such as cat
  // and sleep.
  void SetUp() override {
    TicketFixture::SetUp();
    fs::create_directories(root_ / "bin");
    const char* path = std::getenv("PATH");
    // Copied before PATH is changed, because setenv may invalidate the pointer getenv gave. An
    // unset PATH is kept as an empty string.
    saved_path_ = path ? path : "";
    ::setenv("PATH", ((root_ / "bin").string() + ":" + saved_path_).c_str(), 1);
    // lp's queue is looked at after a job: never the machine's CUPS.
    write_file(root_ / "bin" / "lpstat", "#!/bin/sh\necho 'lpstat: no server' >&2; exit 1\n");
    fs::permissions(root_ / "bin" / "lpstat", fs::perms::owner_all);
  }
  void TearDown() override {
    ::setenv("PATH", saved_path_.c_str(), 1);
    TicketFixture::TearDown();
  }

  // `body` goes into the script as it is, so callers quote any path in it themselves. A later call
  // in the same test replaces the script.
  void fake_lp(const std::string& body) {
    write_file(root_ / "bin" / "lp", "#!/bin/sh\n" + body + "\n");
    fs::permissions(root_ / "bin" / "lp", fs::perms::owner_all);
  }

  host::Outcome run_command(const std::vector<std::string>& data) {
    std::vector<host::Command> commands = ticket_commands(paths());
    EXPECT_EQ(commands.size(), 1u);
    // EXPECT_EQ lets the function go on after a mismatch, so at() is used: an empty list then
    // throws instead of being read out of bounds.
    return commands.at(0).run(host::Args({{"data", data}}));
  }

  // waitpid fails with ECHILD only when this process has no child at all, running or ended. A
  // running child gives 0 and an ended one gives its pid, both counted as children. The call reaps
  // the ended child it finds, so a second call may answer differently.
  static bool has_children() {
    errno = 0;
    return !(::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD);
  }

  std::string saved_path_;
};

TEST_F(FakeLpTest, TheCommandFeedsLpTheTicketCutToItsContent) {
  fs::path input = root_ / "lp-input.pdf";
  fs::path record = root_ / "lp-args";
  // The script saves its standard input and writes each argument in brackets on its own line, so
  // an argument split at a space would show as two lines.
  fake_lp("cat > " + shell_quote(input.string()) + "; printf '[%s]\\n' \"$@\" > " + shell_quote(record.string()) +
          "; echo 'request id is Recu-1 (0 file(s))'");

  std::vector<host::Command> commands = ticket_commands(paths());
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].name, "test_ticket");
  ASSERT_EQ(commands[0].args.size(), 1u);
  EXPECT_EQ(commands[0].args[0].key, "data");
  EXPECT_EQ(commands[0].args[0].type, host::ArgType::TextList);
  EXPECT_TRUE(commands[0].answers);
  host::Outcome outcome = run_command({"Chez Nous", "1 place du Marché", "14/12/2025", "09:26:00"});
  ASSERT_TRUE(outcome.ok()) << outcome.json();
  EXPECT_EQ(outcome.json(), "null");
  // lp's answer names the queue Recu, but the fixture's lpstat exits with 1, which counts as no
  // stopped queue, so the success line stands alone.
  EXPECT_THAT(log_, ElementsAre("Impression réussie"));
  EXPECT_FALSE(has_children()) << "lp is reaped";

  // test.pdf keeps the whole page; lp got the same content on a page cut below it.
  PdfInfo full = pdf_info(pdf());
  PdfInfo cut = pdf_info(input);
  EXPECT_NEAR(full.height_pt, mm_to_pt(3275.97), 0.01);
  EXPECT_EQ(cut.pages, 1);
  EXPECT_NEAR(cut.width_pt, full.width_pt, 0.01);
  EXPECT_THAT(pdf_lines(input), ::testing::ContainerEq(pdf_lines(pdf())));
  std::vector<PdfLine> full_layout = pdf_layout(pdf());
  std::vector<PdfLine> cut_layout = pdf_layout(input);
  ASSERT_EQ(cut_layout.size(), full_layout.size());
  for (size_t i = 0; i < cut_layout.size(); ++i) {
    SCOPED_TRACE(cut_layout[i].text());
    // Only the vertical position moves, by the 5 mm margin, about 14.17 points. Equal x positions
    // show that the cut page is laid out at the same width.
    EXPECT_NEAR(cut_layout[i].box.y_min, full_layout[i].box.y_min + mm_to_pt(kRollMarginMm), 0.01);
    EXPECT_NEAR(cut_layout[i].box.x_min, full_layout[i].box.x_min, 0.01);
  }
  // Below the last line: the margin, and no more than the line's own descent and a point of rounding.
  double below = cut.height_pt - cut_layout.back().box.y_max;
  EXPECT_GE(below, mm_to_pt(kRollMarginMm));
  EXPECT_LE(below, mm_to_pt(kRollMarginMm) + 5);

  double cut_mm = cut.height_pt * 25.4 / 72;
  // The media size is worked out again from the height of the PDF lp received, so the paper asked
  // for and the page sent must agree. Index 3 is the value after the first "-o".
  std::string media = lp_print_call(cut_mm).args.at(3);
  EXPECT_THAT(read_file(record), ::testing::HasSubstr("[" + media + "]\n"));
  EXPECT_EQ(read_file(record), "[-t]\n[Ticket de test]\n[-o]\n[" + media +
                                   "]\n[-o]\n[position=top]\n[-o]\n"
                                   "[print-scaling=none]\n");
}

TEST_F(FakeLpTest, LpsRefusalIsLoggedAndTheAnswerStaysNull) {
  fake_lp("cat > /dev/null; echo 'lp: Error - No default destination.' >&2; exit 1");
  // Once lp has been started, its failure goes to the log only: the command still succeeds with
  // null, and test.pdf stays on disk.
  host::Outcome outcome = run_command({"a", "b", "c", "d"});
  ASSERT_TRUE(outcome.ok()) << outcome.json();
  EXPECT_EQ(outcome.json(), "null");
  EXPECT_THAT(log_, ElementsAre("[ERROR] Echec impression", "[ERROR] lp: Error - No default destination."));
  EXPECT_TRUE(fs::exists(pdf()));
}

TEST_F(FakeLpTest, AStoppedQueueKeepsTheTicketAndTheLogSaysWhy) {
  fake_lp("cat > /dev/null; echo 'request id is Recu-7 (0 file(s))'");
  // Translated unless asked in the C locale, as CUPS's own lpstat does.
  write_file(root_ / "bin" / "lpstat",
             "#!/bin/sh\n[ \"$*\" = '-p Recu' ] || exit 1\n"
             "if [ \"$LC_ALL\" = C ]; then printf 'printer Recu disabled since Fri Dec 18 -\\n\\tCapot ouvert\\n';\n"
             "else echo 'Drucker Recu ist deaktiviert seit Fri Dec 18 -'; fi\n");
  fs::permissions(root_ / "bin" / "lpstat", fs::perms::owner_all);
  host::Outcome outcome = run_command({"a", "b", "c", "d"});
  ASSERT_TRUE(outcome.ok()) << outcome.json();
  // The stopped queue's line stands in place of "Impression réussie", even though lp itself ended
  // with 0.
  EXPECT_THAT(log_,
              ElementsAre("[ERROR] Impression en attente, file arrêtée : printer Recu disabled since Fri Dec 18 - "
                          "Capot ouvert"));
  EXPECT_FALSE(has_children());
}

TEST_F(FakeLpTest, WithoutLpTheCommandFailsAfterWritingTheFile) {
  ::setenv("PATH", (root_ / "empty").string().c_str(), 1);
  // PATH now names only a folder this test does not create, so neither the fake lp nor the
  // machine's own can be found. Unlike a refusal by lp, a failed launch is the command's error and
  // logs nothing.
  host::Outcome outcome = run_command({"a", "b", "c", "d"});
  ASSERT_FALSE(outcome.ok());
  EXPECT_THAT(outcome.json(), ::testing::HasSubstr("Impossible de lancer l'impression (lp) : "));
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(fs::exists(pdf()));
}

TEST_F(FakeLpTest, RunBoundedKeepsArgumentsWholeFeedsTheInputAndBoundsWhatItKeeps) {
  fake_lp("printf '[%s]\\n' \"$@\" \"$KIOSK_A\" \"$KIOSK_B\" >&2; cat");
  ::setenv("KIOSK_A", "inherited", 1);
  ::setenv("KIOSK_B", "inherited", 1);
  std::string input(1'000'000, 'x');
  // A marker every 997 bytes, its letter moving by 9 each time (a, j, s, b), makes lost or
  // reordered blocks visible in the comparison below.
  for (size_t i = 0; i < input.size(); i += 997) input[i] = static_cast<char>('a' + i % 26);
  platform::Result<platform::Finished> finished = platform::run_bounded(
      {"lp", {"", "a b", "$HOME", "x;y"}, {"KIOSK_B=set=here", "ignored"}, input}, std::chrono::seconds(60));
  ::unsetenv("KIOSK_A");
  ::unsetenv("KIOSK_B");
  ASSERT_TRUE(finished.ok()) << finished.error().text;
  EXPECT_TRUE(finished->in_time);
  EXPECT_EQ(finished->exit_status, 0);
  // The empty argument survives and $HOME is not expanded, so no shell stands between. KIOSK_B is
  // split at its first "=" and overrides the inherited value, while KIOSK_A is passed on
  // unchanged.
  EXPECT_EQ(finished->errors, "[]\n[a b]\n[$HOME]\n[x;y]\n[inherited]\n[set=here]\n");
  EXPECT_EQ(finished->output, input.substr(0, platform::kMaxProgramText));
  EXPECT_FALSE(has_children());
}

TEST_F(FakeLpTest, RunBoundedStopsAProgramAtTheBound) {
  // The bodies use exec so that sleep takes the shell's place: stopping the child then stops sleep
  // itself. The 4,000,000 bytes are more than a pipe normally holds, so the input cannot be handed
  // over unless the program reads it.
  struct Case {
    const char* label;
    std::string body;
    std::string input;
    bool in_time;
    int status;
  } cases[] = {
      {"never ends", "echo partial >&2; exec sleep 60", "", false, -1},
      {"closes its streams and lingers", "exec sleep 60 <&- >&- 2>&-", "", false, -1},
      {"never reads a large input", "exec sleep 60", std::string(4'000'000, 'x'), false, -1},
      // Writing to it would raise SIGPIPE in this process: the test itself would die.
      {"ends without reading a large input", "echo refused >&2; exit 4", std::string(4'000'000, 'x'), true, 4},
      {"ends at once", "exit 0", "", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fake_lp(c.body);
    // Programs expected to end get a minute, so a slow machine does not fail them; those expected
    // to hang get 300 ms, which keeps the test short.
    platform::Result<platform::Finished> finished =
        platform::run_bounded({"lp", {}, {}, c.input}, std::chrono::milliseconds(c.in_time ? 60'000 : 300));
    ASSERT_TRUE(finished.ok()) << finished.error().text;
    EXPECT_EQ(finished->in_time, c.in_time);
    EXPECT_EQ(finished->exit_status, c.status);
    EXPECT_FALSE(has_children()) << "stopped and reaped";
  }
}

}  // namespace
}  // namespace kiosk::ticket
