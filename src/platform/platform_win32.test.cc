// The Windows backends of the platform seams, run for real (under wine on the build machines).
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/error_log.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform_test_support_win32.h"
#include "platform/system_error.h"
#include "platform/text_win32.h"

namespace kiosk::platform {
namespace {

namespace fs = std::filesystem;
using test_support::expected_system_text;

TEST(SystemErrorText, TheSystemsDescriptionThenTheNumber) {
  for (DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
                     ERROR_MOD_NOT_FOUND}) {
    SCOPED_TRACE(code);
    std::string text = system_error_text(static_cast<int>(code));
    EXPECT_EQ(text, expected_system_text(code));
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << "the system's line end is dropped";
  }
  // 0x7fffffff is 2147483647, a number the system has no text for: the answer falls back to fixed
  // words but still carries the number.
  EXPECT_EQ(system_error_text(0x7fffffff), "Unknown error (os error 2147483647)");
  EXPECT_EQ(file_not_found().value(), ERROR_FILE_NOT_FOUND);
}

// Texts with inserts ("%1 is not a valid Win32 application.") never show them raw.
TEST(SystemErrorText, NoTextShowsARawInsert) {
  // Codes 0 to 15999 are tried in turn, and the first text with a raw insert ends the test. A
  // percent sign with no digit after it is allowed.
  for (int code = 0; code < 16000; ++code) {
    std::string text = system_error_text(code);
    // The search resumes one character after each hit, so in "%%1" the second sign is looked at
    // too; the length test keeps a percent sign at the very end from being read past.
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1))
      ASSERT_FALSE(at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9') << text;
  }
  // Taking an insert out of the middle of a sentence can leave the spaces from both its sides; no
  // such pair may remain.
  EXPECT_EQ(system_error_text(ERROR_BAD_EXE_FORMAT).find("  "), std::string::npos);
}

TEST(Text, Utf8AndUtf16MeetAtTheApi) {
  // é is two bytes in UTF-8 and € three, but each is one UTF-16 unit: "Café €" is 9 bytes on one
  // side and 6 units on the other, so a conversion that mixed up the two lengths would fail here.
  struct {
    std::string utf8;
    std::wstring utf16;
  } cases[] = {
      {"", L""},
      {"Café €", L"Caf\u00e9 \u20ac"},
      {"LOGO.JPG", L"LOGO.JPG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(widen(c.utf8), c.utf16);
    EXPECT_EQ(narrow(c.utf16), c.utf8);
  }
  // The literal is cut in two because a hex escape takes every hex digit after it: "\xffb" would
  // be one escape, not a byte and a letter. 0xFF occurs nowhere in valid UTF-8, so it becomes
  // U+FFFD and the letters around it survive.
  EXPECT_EQ(widen("a\xff"
                  "b"),
            L"a\ufffdb");
}

TEST(Paths, TheInstalledProgramsPlaces) {
  Paths paths = default_paths();
  EXPECT_EQ(paths.image_folder, "C:\\images\\");
  // Beside the program, whatever the current folder.
  const std::string program = program_folder();
  // Stops here on an empty or too short folder: substr(1, 2) below throws when the text is empty.
  ASSERT_GE(program.size(), 3u);
  EXPECT_EQ(program.substr(1, 2), ":\\") << program;
  // Ties this test to the name of its own executable: building it under another name than
  // platform_test.exe makes this line fail.
  EXPECT_TRUE(fs::exists(widen(program + "\\platform_test.exe")));
  EXPECT_EQ(paths.resources_folder, program + "\\resources\\");
  EXPECT_TRUE(fs::exists(widen(system_folder() + "\\kernel32.dll"))) << system_folder();
  EXPECT_EQ(paths.fonts_folder, "C:\\Windows\\Fonts\\");
  const wchar_t* temp = ::_wgetenv(L"TEMP");
  // The test needs TEMP to be set, since narrow(temp) below reads it; default_paths() itself
  // accepts its absence and gives an empty folder.
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(paths.temp_folder, narrow(temp));

  // Both separators count, and a network path is cut like any other. With a trailing separator,
  // nothing follows the last one, so the name is empty rather than "dossier".
  struct {
    std::string path, name;
  } cases[] = {
      {"C:\\Users\\Borne\\Images\\Été €.PNG", "Été €.PNG"},
      {"C:/Users/Borne/a.jpg", "a.jpg"},
      {"\\\\serveur\\partage\\b.png", "b.png"},
      {"c.png", "c.png"},
      {"C:\\dossier\\", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(file_name_of(c.path), c.name);
  }
}

TEST(DeviceNames, WhatTheSystemOpensAsADeviceInAnyFolder) {
  // In "AUX .png" the part before the first dot is "AUX ", and its trailing space is dropped
  // before comparing. "COM\xC2\xB9" ends in the UTF-8 bytes of a superscript one.
  for (const char* name : {"NUL", "nul.png", "CON", "Con.jpg", "PRN", "AUX", "AUX .png", "COM1", "com9.txt", "LPT1",
                           "lpt0.jpg", "COM\xC2\xB9", "CONIN$", "conout$.png"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(is_device_name(name));
  }
  // Near misses: "COM10" leaves two characters after COM, "LPT" leaves none, "COMA.png" leaves a
  // letter, and "a.NUL" is judged by its "a" alone.
  for (const char* name : {"", "NULL.png", "CONSOLE", "COM10", "a.NUL", "LPT", "COMA.png", "nul_logo.png"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(is_device_name(name));
  }
}

// Gives each test a folder named after it, so that tests can check the exact contents of the
// folder without seeing one another's files.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              (L"kiosk-files-" + widen(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Emptied before use as well as after: a run that was killed never reached TearDown, and its
    // files would upset the tests that list the folder.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Joined as wide text and narrowed at the end, so accented names reach the file functions in the
  // UTF-8 they take.
  std::string in_folder(const std::string& name) const { return narrow((folder_ / widen(name)).wstring()); }

  fs::path folder_;
};

TEST_F(FilesTest, ReadWriteCopyDeleteWithAccentedNames) {
  const std::string original = in_folder("Été €.PNG");
  const std::string copy = in_folder("Copie É.png");
  // The length is given because the bytes hold a zero: without it the string would end after
  // "\x89PNG", at 4 bytes instead of 7.
  const std::string bytes("\x89PNG\0\x01\xff", 7);
  ASSERT_TRUE(write_file_replacing(original, bytes).ok());
  EXPECT_TRUE(path_exists(original));
  EXPECT_EQ(file_size_hint(original), bytes.size());
  ASSERT_TRUE(copy_file_replacing(original, copy).ok());
  Result<std::string> read = read_whole_file(copy, Links::Refuse);
  ASSERT_TRUE(read.ok()) << read.error().text;
  EXPECT_EQ(*read, bytes);
  ASSERT_TRUE(write_file_replacing(copy, "x").ok());
  // One byte over seven: any tail of the old content would show.
  EXPECT_EQ(*read_whole_file(copy), "x") << "an existing file is emptied first";
  ASSERT_TRUE(delete_file(copy).ok());
  EXPECT_FALSE(path_exists(copy));
  // file_size_hint also gives 0 when the attributes cannot be read, so 0 alone does not tell a
  // folder from a missing or an empty file.
  EXPECT_EQ(file_size_hint(narrow(folder_.wstring())), 0u) << "a folder has no size";
}

TEST_F(FilesTest, FailuresCarryTheSystemsCodeAndText) {
  // Generic because the results hold different types. A call that succeeds by mistake becomes an
  // error with a telling text, so the comparison below fails and error() is not asked of a
  // success.
  auto failure_of = [](const auto& result) { return result.ok() ? Error{"(succeeded)"} : result.error(); };
  // The calls run while the table is built. The write fails when its partial file is created:
  // "path not found" is not a name clash, so the loop gives up at the first try instead of making
  // eight.
  struct {
    const char* name;
    Error error;
    DWORD code;
  } cases[] = {
      {"read a missing file", failure_of(read_whole_file(in_folder("gone.png"))), ERROR_FILE_NOT_FOUND},
      {"read a folder", failure_of(read_whole_file(narrow(folder_.wstring()))), ERROR_ACCESS_DENIED},
      {"write into a missing folder", failure_of(write_file_replacing(in_folder("absent\\a.png"), "a")),
       ERROR_PATH_NOT_FOUND},
      {"delete a missing file", failure_of(delete_file(in_folder("gone.png"))), ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error.system.value(), static_cast<int>(c.code));
    EXPECT_EQ(c.error.text, expected_system_text(c.code));
  }
}

TEST_F(FilesTest, LargeFilesRoundTripInChunks) {
  // read_whole_file takes 65536 bytes at a time: 1 MiB is exactly 16 full chunks and then an empty
  // read, one byte more leaves a last chunk of a single byte, and 5 MiB makes 80.
  for (size_t size : {size_t{1} << 20, (size_t{1} << 20) + 1, size_t{5} << 20}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // Each byte depends on its position. Moving 65536 bytes on changes the value by 136 (modulo
    // 256), so a chunk lost, repeated or swapped with its neighbour cannot pass the comparison.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string path = in_folder("large.png");
    ASSERT_TRUE(write_file_replacing(path, bytes).ok());
    EXPECT_EQ(fs::file_size(widen(path)), size);
    Result<std::string> read = read_whole_file(path, Links::Refuse);
    ASSERT_TRUE(read.ok()) << read.error().text;
    // Compared inside EXPECT_TRUE: EXPECT_EQ would print both strings, megabytes of them, on a
    // mismatch.
    EXPECT_TRUE(*read == bytes);
    const std::string copy = in_folder("copy.png");
    ASSERT_TRUE(copy_file_replacing(path, copy).ok());
    EXPECT_TRUE(*read_whole_file(copy) == bytes);
  }
}

// As on Linux, where the file is opened and emptied whatever its mode: the content is
// replaced, the attributes stay.
TEST_F(FilesTest, HiddenAndReadOnlyFilesAreReplaced) {
  for (DWORD attribute : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_READONLY},
                          DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY}}) {
    SCOPED_TRACE(attribute);
    // In the first round the file does not exist yet, so the reset just below fails, and its
    // result is left unchecked; later rounds reuse the file.
    const std::string path = in_folder("kept.png");
    ::SetFileAttributesW(widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(write_file_replacing(path, "old and longer").ok());
    ASSERT_TRUE(::SetFileAttributesW(widen(path).c_str(), attribute));
    // The partial file is created with normal attributes, so the hidden and read-only bits must be
    // put on it after the move. A read-only destination must also have its bit lifted first, or
    // the move is refused.
    Result<void> written = write_file_replacing(path, "new");
    ASSERT_TRUE(written.ok()) << written.error().text;
    EXPECT_EQ(*read_whole_file(path), "new");
    // Masked to the two bits under test, as the system may set others, such as the archive bit.
    EXPECT_EQ(::GetFileAttributesW(widen(path).c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), attribute);
    ::SetFileAttributesW(widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// As Linux refuses with O_NOFOLLOW: a link at the destination is not written through.
TEST_F(FilesTest, AWriteRefusesALinkAtTheDestination) {
  const std::string target = in_folder("target.png");
  const std::string link = in_folder("link.png");
  ASSERT_TRUE(write_file_replacing(target, "target").ok());
  ASSERT_TRUE(
      ::CreateSymbolicLinkW(widen(link).c_str(), widen(target).c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
      << "no symbolic link: " << system_error_text(static_cast<int>(::GetLastError()));
  // Wine 8 makes a link it can neither show as one nor open as itself.
  DWORD attributes = ::GetFileAttributesW(widen(link).c_str());
  // write_file_replacing recognises a link by this same attribute, so without it the refusal below
  // cannot be expected.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "this system does not show the link as a link";
  Result<void> written = write_file_replacing(link, "written through");
  EXPECT_FALSE(written.ok());
  EXPECT_EQ(*read_whole_file(target), "target");
  EXPECT_FALSE(copy_file_replacing(target, link).ok());
  EXPECT_FALSE(read_whole_file(link, Links::Refuse).ok());
}

// What opening the name really gives decides, not a table of ours: a device is neither read
// nor written into (where writing into NUL would report a picture stored that is not).
TEST_F(FilesTest, NamesTheSystemOpensAsDevicesAreNotFiles) {
  for (const char* name : {"NUL", "nul.png", "Nul.jpg"}) {
    SCOPED_TRACE(name);
    Result<void> written = write_file_replacing(in_folder(name), "lost");
    ASSERT_FALSE(written.ok());
    // The two directions fail with different codes: the write is stopped by its probe, before any
    // partial file exists, and the read after its own open.
    EXPECT_EQ(written.error().system.value(), ERROR_INVALID_NAME);
    Result<std::string> read = read_whole_file(in_folder(name));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().system.value(), ERROR_FILE_NOT_FOUND);
  }
}

// Windows refuses to delete a file another handle holds without sharing its deletion; wine
// keeps the same rule.
TEST_F(FilesTest, AFileHeldOpenIsNotDeleted) {
  const std::string path = in_folder("held.png");
  ASSERT_TRUE(write_file_replacing(path, "held").ok());
  HANDLE held = ::CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The result is kept and the handle closed before any check: an ASSERT returns at once, and a
  // handle left open would keep TearDown from removing the folder.
  Result<void> deleted = delete_file(path);
  ::CloseHandle(held);
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error().text, expected_system_text(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(path_exists(path));
}

// Replaced whole or not at all: a destination another reader holds open stays as it was, and
// the copy's temporary file does not stay beside it.
TEST_F(FilesTest, AFileHeldOpenIsNotReplaced) {
  const std::string path = in_folder("held.png");
  ASSERT_TRUE(write_file_replacing(path, "old").ok());
  HANDLE held = ::CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Only the last step fails here. The probe asks for no access and shares everything, so the open
  // reader does not disturb it; the partial file is written in full, the move is refused, and
  // Discard deletes the partial file.
  Result<void> written = write_file_replacing(path, "new");
  ::CloseHandle(held);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().text, expected_system_text(static_cast<DWORD>(written.error().system.value())));
  // Either code is accepted for the refused move; the line above has already checked that the text
  // belongs to the code that came.
  EXPECT_TRUE(written.error().system.value() == ERROR_SHARING_VIOLATION ||
              written.error().system.value() == ERROR_ACCESS_DENIED)
      << written.error().text;
  EXPECT_EQ(*read_whole_file(path), "old");
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().wstring());
  EXPECT_EQ(names, std::vector<std::wstring>{L"held.png"});
}

// What a crash leaves is removed by the next write into the folder; a file another writer still
// holds is not.
TEST_F(FilesTest, TheLeftoversOfACrashAreRemoved) {
  // Both names must satisfy is_partial_file_name, or the cleanup would pass over them: 32 hex
  // digits between the prefix and the suffix.
  const std::string left = ".~kioskadmin-0123456789abcdef0123456789abcdef.partial";
  const std::string held = ".~kioskadmin-fedcba9876543210fedcba9876543210.partial";
  // Written before the leftovers are planted, because every write cleans the folder: done later,
  // it would remove the first leftover ahead of the write under test.
  ASSERT_TRUE(write_file_replacing(in_folder("other.png"), "x").ok());
  for (const std::string& name : {left, held}) {
    HANDLE file = ::CreateFileW(widen(in_folder(name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
  }
  // Opened without sharing, as write_file_replacing holds its own partial file, so the cleanup's
  // delete fails and the write goes on regardless.
  HANDLE holder = ::CreateFileW(widen(in_folder(held)).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(write_file_replacing(in_folder("a.png"), "a").ok());
  ::CloseHandle(holder);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_)) names.insert(narrow(entry.path().filename().wstring()));
  EXPECT_EQ(names, (std::set<std::string>{"a.png", "other.png", held}));
}

TEST(DynamicLibrary, AMissingLibraryFailsWithoutAMessageBoxAndLeavesTheErrorModeAsItWas) {
  ::SetThreadErrorMode(SEM_NOGPFAULTERRORBOX, nullptr);
  Result<DynamicLibrary> missing =
      DynamicLibrary::load(narrow((fs::temp_directory_path() / L"kiosk-no-such-library.dll").wstring()));
  // The mode set before the load is not zero, so a load that left zero or a mode of its own behind
  // would be seen. It is read before the reset below, which keeps it from later tests on this
  // thread.
  EXPECT_EQ(::GetThreadErrorMode(), static_cast<DWORD>(SEM_NOGPFAULTERRORBOX));
  ::SetThreadErrorMode(0, nullptr);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text, "LoadLibraryExW failed");
  EXPECT_EQ(missing.error().system.value(), ERROR_MOD_NOT_FOUND);
}

// The loader's code goes to the log: a missing file or dependency (126) is told apart from a
// file that is not a library of this architecture (193, as a 32-bit library gives).
TEST(DynamicLibrary, AFailedLoadLogsTheLoadersCode) {
  const fs::path folder = fs::temp_directory_path() / L"kiosk-load";
  // Clears what an earlier run left: a failed ASSERT below returns before the removal at the end.
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // loader sees it. 200 '#' characters have no executable header, hence 193.
  std::ofstream(folder / L"text.dll") << std::string(200, '#');
  struct {
    std::string path;
    DWORD code;
  } cases[] = {
      {narrow((folder / L"absent.dll").wstring()), ERROR_MOD_NOT_FOUND},
      {narrow((folder / L"text.dll").wstring()), ERROR_BAD_EXE_FORMAT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::string> log;
    LogSink previous = set_log_sink([&log](std::string_view line) { log.emplace_back(line); });
    Result<DynamicLibrary> loaded = DynamicLibrary::load(c.path);
    // Put back before the first ASSERT: the sink holds a reference to this round's log, and an
    // early return would leave it writing into a destroyed vector.
    set_log_sink(std::move(previous));
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().text, "LoadLibraryExW failed");
    EXPECT_EQ(loaded.error().system.value(), static_cast<int>(c.code));
    // Exactly one line per failure, and a guard for log[0] below.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "[ERROR] LoadLibraryExW(" + c.path + ") : " + system_error_text(static_cast<int>(c.code)));
  }
  fs::remove_all(folder);
}

TEST(DynamicLibrary, EntriesAreFoundByName) {
  Result<DynamicLibrary> kernel = DynamicLibrary::load(system_folder() + "\\kernel32.dll");
  ASSERT_TRUE(kernel.ok()) << kernel.error().text;
  EXPECT_NE(kernel->symbol<DWORD()>("GetTickCount"), nullptr);
  // An unknown entry gives null, not a failed Result, so a caller must test the pointer before
  // calling it.
  EXPECT_EQ(kernel->symbol<void()>("KioskNoSuchEntry"), nullptr);
  kernel->unload();
  EXPECT_FALSE(kernel->loaded());
}

}  // namespace
}  // namespace kiosk::platform
