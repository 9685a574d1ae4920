// The image commands on Windows, on the real image folder C:\images\ (under wine, drive C of the
// test's own prefix), prepared and removed by the tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "images/image_commands.h"
#include "platform/error_log.h"
#include "platform/paths.h"
#include "platform/platform_test_support_win32.h"
#include "platform/text_win32.h"

namespace kiosk::images {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::narrow;
using platform::widen;
using platform::test_support::expected_system_text;

class ImageCommandsWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests empty the image folder and write beside it on drive C: only ever in a wine
    // prefix made for them, never on a real kiosk's C:\images\.
    if (!platform::test_support::under_wine())
      GTEST_SKIP() << "runs only under wine: it empties C:\\images\\ and writes C:\\secret.png";
    ASSERT_EQ(folder_, "C:\\images\\");
    fs::remove_all(path(""));
    fs::create_directories(path(""));
    fs::create_directories(elsewhere_);
    write(kSecret, "secret");
    previous_ = platform::set_log_sink([this](std::string_view line) { log_.emplace_back(line); });
  }
  void TearDown() override {
    if (!platform::test_support::under_wine()) return;  // skipped: nothing was made
    platform::set_log_sink(std::move(previous_));
    fs::remove_all(path(""));
    fs::remove_all(elsewhere_);
    fs::remove(widen(kSecret));
  }
  fs::path path(const std::string& name) const { return widen(folder_ + name); }
  static void write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
  static void write(const std::string& file, const std::string& bytes) { write(fs::path(widen(file)), bytes); }
  ImageCommands commands(std::optional<std::string> chosen = std::nullopt) const {
    return ImageCommands(folder_, [chosen] { return chosen; });
  }

  // A file just outside the image folder that no name may reach.
  const std::string kSecret = "C:\\secret.png";
  const std::string folder_ = platform::default_paths().image_folder;
  const fs::path elsewhere_ = fs::temp_directory_path() / L"kiosk-elsewhere";
  std::vector<std::string> log_;
  platform::LogSink previous_;
};

TEST_F(ImageCommandsWindowsTest, NamesWithAccentsEuroAndCapitalsAreReadAsTheyAre) {
  write(path("Café.PNG"), "a");
  write(path("Prix 2 €.jpg"), "ccc");
  write(path("LOGO.JPG"), std::string("\x89PNG\0\x01\xff", 7));
  auto logo = commands().get_logo("LOGO.JPG");
  ASSERT_TRUE(logo.ok()) << logo.json();
  EXPECT_EQ(json::parse(logo.json()), "iVBORwAB/w==");
  auto list = commands().get_carrousel({"Café.PNG", "gone.png", "Prix 2 €.jpg", "Café.PNG"});
  EXPECT_EQ(json::parse(list.json()), json::array({"YQ==", "", "Y2Nj", "YQ=="}));
  EXPECT_EQ(log_, std::vector<std::string>{"[ERROR] Impossible de trouver l'image : C:\\images\\gone.png"});
}

TEST_F(ImageCommandsWindowsTest, ReadingFailuresCarryTheWindowsSystemText) {
  struct {
    std::string name;
    DWORD code;
  } cases[] = {
      {"gone.png", ERROR_FILE_NOT_FOUND}, {"", ERROR_ACCESS_DENIED},  // the folder itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    auto outcome = commands().get_logo(c.name);
    ASSERT_FALSE(outcome.ok());
    std::string text = "Error reading image : " + expected_system_text(c.code);
    EXPECT_EQ(json::parse(outcome.json()), text);
    EXPECT_EQ(log_, std::vector<std::string>{"[ERROR] " + text});
  }
}

TEST_F(ImageCommandsWindowsTest, HostileNamesReadAsMissingAndDeleteNothing) {
  write(path("a.png"), "a");
  fs::create_directories(path("sub"));
  write(path("sub\\a.png"), "a");
  const char* names[] = {
      "..\\secret.png",
      "C:\\secret.png",
      "C:secret.png",
      "\\secret.png",
      "/secret.png",
      "../secret.png",
      "sub\\a.png",
      "..",
      ". .",
      "a.png:stream",
      "a.png::$DATA",
      "\\\\?\\C:\\secret.png",
      "\\\\.\\NUL",
      "NUL",
      "nul.png",
      "COM1",
      "CON",
      "lpt1.jpg",
  };
  const std::string missing = "Error reading image : " + expected_system_text(ERROR_FILE_NOT_FOUND);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    auto read = commands().get_logo(name);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(json::parse(read.json()), missing);
    EXPECT_EQ(commands().delete_carrousel(name).json(), "null");
  }
  EXPECT_TRUE(fs::exists(widen(kSecret)));
  EXPECT_TRUE(fs::exists(path("a.png")));
  EXPECT_TRUE(fs::exists(path("sub\\a.png")));
}

// Windows drops a trailing dot or space from a file name, and wine does too: such a name
// reaches the same file inside the folder, never anything outside it.
TEST_F(ImageCommandsWindowsTest, TrailingDotsAndSpacesNameTheSameFileInside) {
  write(path("a.png"), "a");
  for (const char* name : {"a.png.", "a.png ", "a.png. ."}) {
    SCOPED_TRACE(name);
    auto read = commands().get_logo(name);
    ASSERT_TRUE(read.ok()) << read.json();
    EXPECT_EQ(json::parse(read.json()), "YQ==");
  }
  EXPECT_EQ(commands().delete_carrousel("a.png.").json(), "null");
  EXPECT_FALSE(fs::exists(path("a.png")));
}

TEST_F(ImageCommandsWindowsTest, DeleteCarrousel) {
  write(path("Été.png"), "a");
  EXPECT_EQ(commands().delete_carrousel("Été.png").json(), "null");
  EXPECT_FALSE(fs::exists(path("Été.png")));
  EXPECT_EQ(commands().delete_carrousel("Été.png").json(), "null");  // twice: nothing to do
  EXPECT_TRUE(log_.empty());

  fs::create_directories(path("sub"));
  auto folder_delete = commands().delete_carrousel("sub");
  ASSERT_FALSE(folder_delete.ok());
  EXPECT_EQ(json::parse(folder_delete.json()),
            "Impossible de supprimer l'image : " + expected_system_text(ERROR_ACCESS_DENIED));
}

// A picture the kiosk (or a viewer) still has open: Windows refuses the deletion, and so does
// wine, which keeps the same sharing rule; the file stays.
TEST_F(ImageCommandsWindowsTest, DeletingAFileHeldOpenFailsAndKeepsIt) {
  write(path("Bannière.jpg"), "held");
  HANDLE held = ::CreateFileW(path("Bannière.jpg").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto outcome = commands().delete_carrousel("Bannière.jpg");
  ::CloseHandle(held);
  ASSERT_FALSE(outcome.ok());
  std::string text = "Impossible de supprimer l'image : " + expected_system_text(ERROR_SHARING_VIOLATION);
  EXPECT_EQ(json::parse(outcome.json()), text);
  EXPECT_EQ(log_, std::vector<std::string>{"[ERROR] " + text});
  EXPECT_TRUE(fs::exists(path("Bannière.jpg")));
}

TEST_F(ImageCommandsWindowsTest, SelectAndSaveImageTakesTheNameAfterTheLastBackslash) {
  write(elsewhere_ / L"Nouvelle Image €.PNG", "new");
  write(path("Nouvelle Image €.PNG"), "old");
  const std::string chosen = narrow((elsewhere_ / L"Nouvelle Image €.PNG").wstring());
  ASSERT_NE(chosen.find('\\'), std::string::npos);
  auto copied = commands(chosen).select_and_save_image();
  ASSERT_TRUE(copied.ok()) << copied.json();
  EXPECT_EQ(json::parse(copied.json()), "Nouvelle Image €.PNG");
  std::ifstream in(path("Nouvelle Image €.PNG"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");

  // Chosen inside the folder, written exactly as the destination: nothing is copied.
  auto same = commands("C:\\images\\Nouvelle Image €.PNG").select_and_save_image();
  EXPECT_EQ(json::parse(same.json()), "Nouvelle Image €.PNG");
  EXPECT_TRUE(log_.empty());

  in.close();
  fs::remove_all(path(""));
  auto no_folder = commands(chosen).select_and_save_image();
  ASSERT_FALSE(no_folder.ok());
  EXPECT_EQ(json::parse(no_folder.json()),
            "Problème lors de la copie du fichier : " + expected_system_text(ERROR_PATH_NOT_FOUND));
}

// A chosen picture whose name no read would accept is refused before anything is copied: a name
// the system opens as a device (reading it reads the device, writing it would report a picture
// stored that is not), or one naming a stream of a file. Every name a copy answers reads back.
TEST_F(ImageCommandsWindowsTest, AChosenNameNoReadAcceptsIsRefusedBeforeTheCopy) {
  write(elsewhere_ / L"a.png", "a");
  for (const wchar_t* name : {L"nul.png", L"COM1.jpg", L"a.png:flux"}) {
    SCOPED_TRACE(narrow(name));
    log_.clear();
    auto copied = commands(narrow((elsewhere_ / name).wstring())).select_and_save_image();
    ASSERT_FALSE(copied.ok()) << copied.json();
    std::string text = "Problème lors de la copie du fichier : le nom « " + narrow(name) +
                       " » ne peut pas être relu dans le dossier des images ; renommez le fichier";
    EXPECT_EQ(json::parse(copied.json()), text);
    EXPECT_EQ(log_, std::vector<std::string>{"[ERROR] " + text});
  }
  EXPECT_TRUE(fs::is_empty(path(""))) << "nothing copied";
}

}  // namespace
}  // namespace kiosk::images
