// The Windows backends of the platform seams, run for real (under wine on the build machines).
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dynamic_library.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_error.h"
#include "platform/test_support_win32.h"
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
  EXPECT_EQ(system_error_text(0x7fffffff), "Unknown error (os error 2147483647)");
  EXPECT_EQ(file_not_found().value(), ERROR_FILE_NOT_FOUND);
}

TEST(Text, Utf8AndUtf16MeetAtTheApi) {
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
  EXPECT_EQ(widen("a\xff"
                  "b"),
            L"a\ufffdb");
}

TEST(Paths, TheInstalledProgramsPlaces) {
  Paths paths = default_paths();
  EXPECT_EQ(paths.image_folder, "C:\\images\\");
  EXPECT_EQ(paths.resources_folder, "resources\\");
  EXPECT_EQ(paths.fonts_folder, "C:\\Windows\\Fonts\\");
  const wchar_t* temp = ::_wgetenv(L"TEMP");
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(paths.temp_folder, narrow(temp));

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
  for (const char* name : {"NUL", "nul.png", "CON", "Con.jpg", "PRN", "AUX", "AUX .png", "COM1", "com9.txt", "LPT1",
                           "lpt0.jpg", "COM\xC2\xB9", "CONIN$", "conout$.png"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(is_device_name(name));
  }
  for (const char* name : {"", "NULL.png", "CONSOLE", "COM10", "a.NUL", "LPT", "COMA.png", "nul_logo.png"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(is_device_name(name));
  }
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              (L"kiosk-files-" + widen(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string in_folder(const std::string& name) const { return narrow((folder_ / widen(name)).wstring()); }

  fs::path folder_;
};

TEST_F(FilesTest, ReadWriteCopyDeleteWithAccentedNames) {
  const std::string original = in_folder("Été €.PNG");
  const std::string copy = in_folder("Copie É.png");
  const std::string bytes("\x89PNG\0\x01\xff", 7);
  ASSERT_TRUE(write_file_replacing(original, bytes).ok());
  EXPECT_TRUE(path_exists(original));
  EXPECT_EQ(file_size_hint(original), bytes.size());
  ASSERT_TRUE(copy_file_replacing(original, copy).ok());
  Result<std::string> read = read_whole_file(copy, Links::Refuse);
  ASSERT_TRUE(read.ok()) << read.error().text;
  EXPECT_EQ(*read, bytes);
  ASSERT_TRUE(write_file_replacing(copy, "x").ok());
  EXPECT_EQ(*read_whole_file(copy), "x") << "an existing file is emptied first";
  ASSERT_TRUE(delete_file(copy).ok());
  EXPECT_FALSE(path_exists(copy));
  EXPECT_EQ(file_size_hint(narrow(folder_.wstring())), 0u) << "a folder has no size";
}

TEST_F(FilesTest, FailuresCarryTheSystemsCodeAndText) {
  auto failure_of = [](const auto& result) { return result.ok() ? Error{"(succeeded)"} : result.error(); };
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

// Windows refuses to delete a file another handle holds without sharing its deletion; wine
// keeps the same rule.
TEST_F(FilesTest, AFileHeldOpenIsNotDeleted) {
  const std::string path = in_folder("held.png");
  ASSERT_TRUE(write_file_replacing(path, "held").ok());
  HANDLE held = ::CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Result<void> deleted = delete_file(path);
  ::CloseHandle(held);
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error().text, expected_system_text(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(path_exists(path));
}

TEST(DynamicLibrary, AMissingLibraryFailsWithoutAMessageBoxAndLeavesTheErrorModeAsItWas) {
  ::SetThreadErrorMode(SEM_NOGPFAULTERRORBOX, nullptr);
  Result<DynamicLibrary> missing = DynamicLibrary::load("resources\\kiosk-no-such-library.dll");
  EXPECT_EQ(::GetThreadErrorMode(), static_cast<DWORD>(SEM_NOGPFAULTERRORBOX));
  ::SetThreadErrorMode(0, nullptr);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text, "LoadLibraryExW failed");
  EXPECT_EQ(missing.error().system.value(), ERROR_MOD_NOT_FOUND);
}

TEST(DynamicLibrary, EntriesAreFoundByName) {
  Result<DynamicLibrary> kernel = DynamicLibrary::load("kernel32.dll");
  ASSERT_TRUE(kernel.ok()) << kernel.error().text;
  EXPECT_NE(kernel->symbol<DWORD()>("GetTickCount"), nullptr);
  EXPECT_EQ(kernel->symbol<void()>("KioskNoSuchEntry"), nullptr);
  kernel->unload();
  EXPECT_FALSE(kernel->loaded());
}

}  // namespace
}  // namespace kiosk::platform
