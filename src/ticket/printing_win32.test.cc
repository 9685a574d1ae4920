// The printing command's Windows side: the PowerShell line, the ticket's path in TEMP, and the
// command line that carries the line to PowerShell as one argument. PowerShell itself is not
// run; a recorder program of ours, started the same way, shows what a program receives.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <shellapi.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/command_line_win32.h"
#include "platform/paths.h"
#include "platform/platform_test_support_win32.h"
#include "platform/process_start.h"
#include "platform/text_win32.h"
#include "ticket/printing.h"

namespace kiosk::ticket {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

const std::string kPowerShellLine =
    "Start-Process -FilePath \"resources\\SumatraPDF.exe\" -ArgumentList "
    "\"-print-to-default `\"$env:TEMP\\test.pdf`\"\" -PassThru";

// What CommandLineToArgvW (the C runtime's rule, which PowerShell follows) reads back.
std::vector<std::string> parsed(const std::wstring& line) {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(platform::narrow(args[i]));
  ::LocalFree(args);
  return out;
}

TEST(WindowsPrinting, PowerShellStartsTheReaderOnTheTicketInTemp) {
  const std::string temp = platform::default_paths().temp_folder;
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(ticket_path(temp), temp + "\\test.pdf");
  PrintLaunch launch = powershell_print_launch(platform::system_folder(), platform::program_folder());
  EXPECT_EQ(launch.program, platform::system_folder() + "\\WindowsPowerShell\\v1.0\\powershell.exe");
  EXPECT_EQ(launch.folder, platform::program_folder());
  EXPECT_TRUE(fs::exists(platform::widen(platform::program_folder() + "\\printing_test.exe")))
      << "the folder of the running program";
  EXPECT_THAT(launch.args, ElementsAre(kPowerShellLine));
  EXPECT_EQ(launch.args[0].size(), 117u);
}

TEST(WindowsPrinting, TheLineReachesPowerShellAsOneUnchangedArgument) {
  std::wstring line = platform::command_line("powershell", {kPowerShellLine});
  EXPECT_EQ(line,
            L"powershell \"Start-Process -FilePath \\\"resources\\SumatraPDF.exe\\\" -ArgumentList "
            L"\\\"-print-to-default `\\\"$env:TEMP\\test.pdf`\\\"\\\" -PassThru\"");
  EXPECT_THAT(parsed(line), ElementsAre("powershell", kPowerShellLine));
}

TEST(WindowsCommandLine, EveryArgumentComesBackWhole) {
  const std::vector<std::string> args = {
      "",
      "plain",
      "two words",
      "tab\there",
      "ends with a backslash\\",
      "C:\\Program Files\\Borne\\",
      "say \"hi\"",
      "back\\\\\"slashes",
      "Café €",
  };
  EXPECT_EQ(parsed(platform::command_line("C:\\Program Files\\x.exe", args)).size(), args.size() + 1);
  std::vector<std::string> expected = {"C:\\Program Files\\x.exe"};
  expected.insert(expected.end(), args.begin(), args.end());
  EXPECT_EQ(parsed(platform::command_line("C:\\Program Files\\x.exe", args)), expected);
}

// A real program started the way the printing starts PowerShell receives the line unchanged.
TEST(WindowsCommandLine, AStartedProgramReceivesItsArgumentsUnchanged) {
  fs::path record = fs::temp_directory_path() / L"kiosk-arguments.txt";
  fs::remove(record);
  ::SetEnvironmentVariableW(L"KIOSK_ARGUMENT_RECORD", record.wstring().c_str());
  const std::vector<std::string> args = {kPowerShellLine, "", "a b\\", "Café €"};
  platform::Result<long> started = platform::start_detached(KIOSK_ARGUMENT_RECORDER, args);
  ASSERT_TRUE(started.ok()) << started.error().text;
  EXPECT_GT(*started, 0);
  // The program is never waited for by the code under test; the test waits for its record.
  for (int tries = 0; tries < 600 && !fs::exists(record); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream in(record, std::ios::binary);
  std::vector<std::string> received;
  for (std::string line; std::getline(in, line);) received.push_back(line);
  EXPECT_EQ(received, args);
  in.close();
  fs::remove(record);
}

// Starts the recorder (or `program`) and answers the lines it recorded; waits for it to end.
std::vector<std::string> recorded_start(const std::string& program, const fs::path& record) {
  fs::remove(record);
  ::SetEnvironmentVariableW(L"KIOSK_ARGUMENT_RECORD", record.wstring().c_str());
  platform::Result<long> started = platform::start_detached(program, {});
  EXPECT_TRUE(started.ok()) << started.error().text;
  if (!started.ok()) return {};
  if (HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(*started))) {
    ::WaitForSingleObject(process, 30000);
    ::CloseHandle(process);
  }
  std::ifstream in(record, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  in.close();
  fs::remove(record);
  return lines;
}

// A handle of ours that may be inherited (an event, signalled) does not reach the program.
TEST(WindowsCommandLine, OnlyTheStandardStreamsAreInherited) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE event = ::CreateEventW(&inheritable, TRUE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  ::SetEnvironmentVariableW(L"KIOSK_HANDLE_PROBE", std::to_wstring(reinterpret_cast<uintptr_t>(event)).c_str());
  std::vector<std::string> lines =
      recorded_start(KIOSK_ARGUMENT_RECORDER, fs::temp_directory_path() / L"kiosk-handles.txt");
  ::SetEnvironmentVariableW(L"KIOSK_HANDLE_PROBE", nullptr);
  ::CloseHandle(event);
  EXPECT_THAT(lines, ElementsAre("handle not inherited"));
}

// PowerShell is started by its bare name: a program of that name dropped in the current folder
// (the installation folder) is not the one started. `hostname` stands in for it, planted there
// as a copy of the recorder.
TEST(WindowsCommandLine, ABareNameIsNotLookedForInTheCurrentFolder) {
  const fs::path folder = fs::temp_directory_path() / L"kiosk-planted";
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  fs::copy_file(platform::widen(KIOSK_ARGUMENT_RECORDER), folder / L"hostname.exe");
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  std::vector<std::string> lines = recorded_start("hostname", folder / L"planted.txt");
  fs::current_path(previous);
  fs::remove_all(folder, ignored);  // the program started there may still be ending
  EXPECT_TRUE(lines.empty()) << "the copy in the current folder was started";
}

TEST(WindowsCommandLine, AProgramThatCannotBeFoundIsAFailureWithTheSystemText) {
  platform::Result<long> started = platform::start_detached("kiosk-no-such-program", {});
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().text, platform::test_support::expected_system_text(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace kiosk::ticket
