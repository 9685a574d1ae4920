// test_ticket on Windows, for real: the fonts read from C:\Windows\Fonts\, the PDF written to
// %TEMP%\test.pdf by cairo and pango, and the PowerShell line handed to a started program (the
// argument recorder stands in for PowerShell, which is not run). The PDF stays where it was
// written: windows/check-ticket-pdf reads it back with poppler on the build machine.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/error_log.h"
#include "platform/paths.h"
#include "platform/platform_test_support_win32.h"
#include "platform/process_start.h"
#include "platform/text_win32.h"
#include "ticket/printing.h"
#include "ticket/ticket_commands.h"

namespace kiosk::ticket {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Must stay equal to the list of the same name in ticket_document.test.cc: both tickets are held
// to one list of expected lines.
const std::vector<std::string> kUsualData = {"Le Petit Bistrot", "12 rue de la Paix, 75002 Paris", "14/12/2025",
                                             "09:26:00"};
const char* const kFaceFiles[] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
                                  "LiberationSans-BoldItalic.ttf"};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class WindowsTicketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fills the system's own fonts folder: only in a wine prefix made for the tests.
    if (!platform::test_support::under_wine()) GTEST_SKIP() << "runs only under wine: it writes C:\\Windows\\Fonts\\";
    // Only missing faces are copied, so the second test and later runs find the files of the
    // first.
    fs::create_directories(widen(paths_.fonts_folder));
    for (const char* face : kFaceFiles)
      if (!fs::exists(widen(paths_.fonts_folder + face)))
        fs::copy_file(fs::path(KIOSK_LIBERATION_FONTS) / face, widen(paths_.fonts_folder + face));
    previous_ = platform::set_log_sink([this](std::string_view line) { log_.emplace_back(line); });
  }
  void TearDown() override {
    // gtest calls TearDown even when SetUp skipped the test. In that case no sink was installed
    // and `previous_` is empty, so there is nothing to put back.
    if (platform::test_support::under_wine()) platform::set_log_sink(std::move(previous_));
  }

  static std::wstring widen(const std::string& text) { return platform::widen(text); }

  // Starts the recorder where the command starts `program`, with the same arguments.
  platform::ProcessStarter recorder(const fs::path& record) {
    return [this, record](const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
      programs_.push_back(program);
      ::SetEnvironmentVariableW(L"KIOSK_ARGUMENT_RECORD", record.wstring().c_str());
      return platform::start_detached(KIOSK_ARGUMENT_RECORDER, args, folder);
    };
  }

  const platform::Paths paths_ = platform::default_paths();
  std::vector<std::string> log_;
  std::vector<std::string> programs_;
  platform::LogSink previous_;
};

TEST_F(WindowsTicketTest, WritesTheTicketInTempWithTheSystemsFontsAndStartsPowerShell) {
  ASSERT_EQ(paths_.fonts_folder, "C:\\Windows\\Fonts\\");
  ASSERT_FALSE(paths_.temp_folder.empty());
  const fs::path pdf = widen(paths_.temp_folder + "\\test.pdf");
  const fs::path record = fs::temp_directory_path() / L"kiosk-ticket-arguments.txt";
  fs::remove(pdf);
  fs::remove(record);

  // Started from another folder than the program's, as without the shortcut: PowerShell still
  // starts in the program's folder, where "resources\SumatraPDF.exe" is.
  const fs::path elsewhere = fs::temp_directory_path() / L"kiosk-ticket-elsewhere";
  fs::create_directories(elsewhere);
  const fs::path previous = fs::current_path();
  fs::current_path(elsewhere);
  ::SetEnvironmentVariableW(L"KIOSK_FOLDER_PROBE", L"1");
  host::Outcome outcome = test_ticket(kUsualData, paths_, recorder(record));
  ::SetEnvironmentVariableW(L"KIOSK_FOLDER_PROBE", nullptr);
  fs::current_path(previous);
  ASSERT_TRUE(outcome.ok()) << outcome.json();
  EXPECT_EQ(outcome.json(), "null");
  EXPECT_THAT(log_, ElementsAre("Impression réussie"));

  std::string bytes = read_file(pdf);
  EXPECT_THAT(bytes, StartsWith("%PDF-"));
  EXPECT_NE(bytes.find("%%EOF", bytes.size() - 8), std::string::npos);

  // By its full path: PowerShell is not in System32 itself, and its bare name would go to PATH.
  EXPECT_THAT(programs_, ElementsAre(platform::system_folder() + "\\WindowsPowerShell\\v1.0\\powershell.exe"));
  for (int tries = 0; tries < 600 && !fs::exists(record); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream in(record, std::ios::binary);
  std::vector<std::string> received;
  for (std::string line; std::getline(in, line);) received.push_back(line);
  EXPECT_THAT(received,
              ElementsAre(powershell_print_launch("", "").args.at(0), "folder: " + platform::program_folder()));
  in.close();
  fs::remove(record);
}

TEST_F(WindowsTicketTest, FailuresWriteAndStartNothing) {
  const fs::path scratch = fs::temp_directory_path() / L"kiosk-ticket-failures";
  fs::remove_all(scratch);
  // Creates the scratch folder as well. It stays without font files, so the first case fails on
  // the fonts although its temporary folder exists.
  fs::create_directories(scratch / L"empty fonts");
  const std::string scratch_text = platform::narrow(scratch.wstring());
  // Each case spoils one folder and leaves the other usable, so the expected log line tells which
  // step failed. The second case has to get past the fonts to reach the failing write.
  struct Case {
    const char* label;
    std::string fonts_folder, temp_folder, log;
  } cases[] = {
      {"no font files", scratch_text + "\\empty fonts\\", scratch_text,
       "[ERROR] Impossible de charger la police de caractère"},
      {"TEMP names a missing folder", paths_.fonts_folder, scratch_text + "\\absent",
       "[ERROR] Failed to write PDF file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    log_.clear();
    programs_.clear();
    // A fresh copy for each case, so the folders of one do not carry over to the next.
    platform::Paths paths = paths_;
    paths.fonts_folder = c.fonts_folder;
    paths.temp_folder = c.temp_folder;
    host::Outcome outcome = test_ticket(kUsualData, paths, recorder(scratch / L"record.txt"));
    EXPECT_FALSE(outcome.ok());
    EXPECT_THAT(log_, ElementsAre(c.log));
    // A launch after either failure would print a missing or outdated ticket.
    EXPECT_TRUE(programs_.empty());
    EXPECT_FALSE(fs::exists(scratch / L"test.pdf"));
  }
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace kiosk::ticket
