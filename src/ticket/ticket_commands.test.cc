// test_ticket's failures, its file and its log lines, with process starts recorded (the
// Windows route, whose file and failures the route through lp shares).
#include "ticket/ticket_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/paths.h"
#include "ticket/printing.h"
#include "ticket/ticket_test_support.h"

namespace kiosk::ticket {
namespace {

using namespace test_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Exactly the four texts the command requires, in the order name, address, date, time.
const std::vector<std::string> kData = {"Chez Nous", "1 place du Marché", "14/12/2025", "09:26:00"};
const std::string kPrevious = "ticket précédent";

// Each test begins with an earlier ticket already in place. A failure that must write nothing is
// then proved by finding kPrevious unchanged, which a missing file could not show.
class TicketCommandTest : public TicketFixture {
 protected:
  void SetUp() override {
    TicketFixture::SetUp();
    write_file(pdf(), kPrevious);
  }
  // The parsed JSON must be a string: converting any other value, such as the null of a success,
  // throws and so fails the test.
  static std::string error_of(const host::Outcome& outcome) { return nlohmann::json::parse(outcome.json()); }
};

TEST_F(TicketCommandTest, WritesTheFileWholeThenStartsItsPrinting) {
  write_file(pdf(), std::string(200000, 'x'));  // longer than a ticket: must be emptied first
  host::Outcome outcome = test_ticket(kData, paths(), recorder());
  ASSERT_TRUE(outcome.ok()) << outcome.json();
  EXPECT_EQ(outcome.json(), "null");
  EXPECT_THAT(log_, ElementsAre("Impression réussie"));

  std::string bytes = read_file(pdf());
  EXPECT_THAT(bytes, StartsWith("%PDF-"));
  // "%%EOF" has five characters, so looking at the last six bytes leaves room for one line end
  // after it and for nothing more.
  EXPECT_THAT(bytes.substr(bytes.size() - 6), HasSubstr("%%EOF"));
  EXPECT_THAT(pdf_lines(pdf()), ::testing::Contains("Chez Nous"));

  ASSERT_EQ(starts_.size(), 1u);
  const PrintLaunch expected = powershell_print_launch(platform::system_folder(), platform::program_folder());
  // Only the end is compared because system_folder() is empty on POSIX, where the path therefore
  // starts at the backslash.
  EXPECT_THAT(starts_[0].program, ::testing::EndsWith("\\WindowsPowerShell\\v1.0\\powershell.exe"));
  EXPECT_EQ(starts_[0].program, expected.program);
  EXPECT_EQ(starts_[0].folder, platform::program_folder());
  // at(0) throws if the launch has no argument, where [0] would be undefined behaviour.
  EXPECT_THAT(starts_[0].args, ElementsAre(expected.args.at(0)));
}

TEST_F(TicketCommandTest, TwoTestsInARowLeaveOneFileHoldingTheSecond) {
  ASSERT_TRUE(test_ticket(kData, paths(), recorder()).ok());
  ASSERT_TRUE(test_ticket({"Second passage", "b", "c", "d"}, paths(), recorder()).ok());
  std::vector<std::string> names;
  // Listing the whole folder, and not just looking for the ticket, also catches any helper file
  // left behind by the writing.
  for (const auto& entry : fs::directory_iterator(temp_)) names.push_back(entry.path().filename().string());
  EXPECT_THAT(names, ElementsAre("test.pdf"));
  EXPECT_THAT(pdf_lines(pdf()), ::testing::Contains("Second passage"));
  EXPECT_THAT(log_, ElementsAre("Impression réussie", "Impression réussie"));
}

// An error and an identifier of 0 are different cases: the first fails the command and logs
// nothing, the second succeeds with an error line in the log.
TEST_F(TicketCommandTest, WhatTheStartAnswersDecidesTheLogLine) {
  struct Case {
    const char* label;
    platform::Result<long> start;
    bool ok;
    std::vector<std::string> log;
  } cases[] = {
      {"started", 4242L, true, {"Impression réussie"}},
      {"started without an identifier", 0L, true, {"[ERROR] Echec impression"}},
      {"not started", platform::Error{"No such file or directory"}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The log is emptied for each case, since the comparison below is with the complete list of
    // lines.
    log_.clear();
    host::Outcome outcome = test_ticket(kData, paths(), recorder(c.start));
    EXPECT_EQ(outcome.ok(), c.ok);
    EXPECT_EQ(log_, c.log);
    if (!c.ok) {
      const std::string powershell =
          powershell_print_launch(platform::system_folder(), platform::program_folder()).program;
      EXPECT_EQ(error_of(outcome),
                "Impossible de lancer l'impression (" + powershell + ") : No such file or directory");
    }
    // This holds for the failed start too, because the ticket is written before the start is
    // attempted.
    EXPECT_THAT(read_file(pdf()), StartsWith("%PDF-"));
  }
}

TEST_F(TicketCommandTest, MissingOrBadFontsFailBeforeAnythingIsWritten) {
  // A complete bitmap font with one glyph. It shows that a font of the wrong kind is refused, not
  // only a damaged one.
  const std::string bdf =
      "STARTFONT 2.1\nFONT -misc-tiny-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
      "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
      "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\nFF\n81\n81\n81\n81\n81\n81\nFF\n"
      "ENDCHAR\nENDFONT\n";
  struct Case {
    const char* label;
    const char* file;
    // Each case spoils one file of an otherwise complete font folder; the path it receives is that
    // file's.
    std::function<void(const fs::path&)> damage;
    const char* reason;
  } cases[] = {
      {"regular missing", "LiberationSans-Regular.ttf", [](const fs::path& p) { fs::remove(p); },
       "fichier introuvable"},
      {"unused face missing", "LiberationSans-BoldItalic.ttf", [](const fs::path& p) { fs::remove(p); },
       "fichier introuvable"},
      {"garbage", "LiberationSans-Bold.ttf", [](const fs::path& p) { write_file(p, "pas une police"); },
       "pas une police TrueType lisible"},
      {"empty", "LiberationSans-Italic.ttf", [](const fs::path& p) { write_file(p, ""); },
       "pas une police TrueType lisible"},
      {"cut short", "LiberationSans-Regular.ttf",
       [](const fs::path& p) { write_file(p, read_file(p).substr(0, 2000)); }, "pas une police TrueType lisible"},
      {"a folder", "LiberationSans-Regular.ttf",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       "pas une police TrueType lisible"},
      {"a bitmap font", "LiberationSans-Bold.ttf", [&](const fs::path& p) { write_file(p, bdf); },
       "pas une police TrueType lisible"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Rebuilding the fixture undoes the damage of the case before, so each case has one bad font
    // only. The calls stay paired, as the framework's own TearDown matches the last SetUp. The
    // damage must come after SetUp, or it would be undone.
    TearDown();
    SetUp();
    c.damage(fonts_ / c.file);
    host::Outcome outcome = test_ticket(kData, paths(), recorder());
    ASSERT_FALSE(outcome.ok());
    // The message must name the very file that was damaged, which proves that all four faces are
    // checked, even one the ticket does not use.
    EXPECT_EQ(error_of(outcome),
              "Impossible de charger la police de caractère : " + (fonts_ / c.file).string() + " : " + c.reason);
    EXPECT_THAT(log_, ElementsAre("[ERROR] Impossible de charger la police de caractère"));
    EXPECT_EQ(read_file(pdf()), kPrevious);
    EXPECT_THAT(starts_, IsEmpty());
  }
}

TEST_F(TicketCommandTest, TooFewTextsFailBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> data;
    std::string received;
  } cases[] = {{{}, "0"}, {{"a"}, "1"}, {{"a", "b", "c"}, "3"}};
  // The fixture is not rebuilt between cases: no case may write anything, so kPrevious has to
  // survive all three.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.received);
    log_.clear();
    host::Outcome outcome = test_ticket(c.data, paths(), recorder());
    ASSERT_FALSE(outcome.ok());
    std::string text =
        "Données du ticket incomplètes : 4 textes attendus (nom, adresse, date, heure), " + c.received + " reçu(s)";
    EXPECT_EQ(error_of(outcome), text);
    // Here the log line and the failure carry the same text, unlike the font failures, whose log
    // line leaves out the cause.
    EXPECT_THAT(log_, ElementsAre("[ERROR] " + text));
    EXPECT_EQ(read_file(pdf()), kPrevious);
    EXPECT_THAT(starts_, IsEmpty());
  }
}

TEST_F(TicketCommandTest, UnwritableFileFailsAndStartsNothing) {
  // Four temporary folders that cannot take the ticket: a plain file, a folder that does not
  // exist, one where "test.pdf" is itself a folder, and one where it is a symbolic link. The
  // link's target exists and is writable, so following the link would succeed and change its text.
  write_file(root_ / "plain-file", "");
  write_file(root_ / "target", "à garder");
  fs::create_directories(root_ / "holds-folder" / "test.pdf");
  fs::create_directories(root_ / "holds-link");
  fs::create_symlink(root_ / "target", root_ / "holds-link" / "test.pdf");
  // The numbers in the causes are Linux errno values, so these expectations hold on that system.
  struct Case {
    fs::path temp;
    std::string cause;
  } cases[] = {
      {root_ / "plain-file", "Not a directory (os error 20)"},
      {root_ / "absent", "No such file or directory (os error 2)"},
      {root_ / "holds-folder", "Is a directory (os error 21)"},
      {root_ / "holds-link", "Too many levels of symbolic links (os error 40)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.temp.string());
    log_.clear();
    // Only the temporary folder differs from the fixture's paths. The fonts stay valid, so the
    // failure can only come from the writing.
    platform::Paths where = paths();
    where.temp_folder = c.temp.string();
    host::Outcome outcome = test_ticket(kData, where, recorder());
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(error_of(outcome), "Impossible d'écrire le ticket " + (c.temp / "test.pdf").string() + " : " + c.cause);
    EXPECT_THAT(log_, ElementsAre("[ERROR] Failed to write PDF file"));
    EXPECT_THAT(starts_, IsEmpty());
  }
  // Checked once after the loop, this shows that the link was refused and not written through.
  EXPECT_EQ(read_file(root_ / "target"), "à garder");
}

// Sets environment variables for a scope (nullopt: unset), then puts them back.
class ScopedEnv {
 public:
  // The names are kept as pointers, so they must outlive the object, as string literals do. Each
  // name should appear once in a list, because the old values are put back in list order.
  ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      // The old value is copied before set() runs, since changing the variable may invalidate the
      // text getenv pointed to.
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      set(name, value);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) set(name, value);
  }

 private:
  static void set(const char* name, const std::optional<std::string>& value) {
    // An empty string is a value and not an absence: "" defines the variable as empty, and only
    // nullopt removes it.
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Gives `path` to another user (nobody) when the test runs as root, as CI does.
void give_away(const fs::path& path) {
  // Changing an owner needs root. For other users this does nothing and the path stays their own,
  // so callers must not count on a foreign owner.
  if (::geteuid() != 0) return;
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // lchown acts on a symbolic link itself, not on its target. A failed ASSERT only leaves this
  // helper: the test is marked as failed but its caller goes on.
  ASSERT_EQ(::lchown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
}

bool is_private_folder(const fs::path& path) {
  struct stat info {};
  // lstat does not follow links, so a link to a private folder is not accepted. The mask 07777
  // includes the set-id and sticky bits: mode 0700 passes, while 0755 and 01700 do not.
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 07777) == 0700;
}

// In a folder every user writes (as /tmp), another user may have made "test.pdf" or our own
// folder's name first: the ticket is never written through their file, nor refused because of
// it, and goes in a folder only this user can open.
TEST_F(TicketCommandTest, FilesPlantedInTheSharedTemporaryFolderAreLeftAlone) {
  const fs::path shared = root_ / "shared";
  fs::create_directories(shared);
  // Mode 01777, as on /tmp: everyone may create entries, but the sticky bit keeps users from
  // removing those of others.
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const fs::path planted = shared / "test.pdf";
  write_file(planted, "planted");
  // The planted file is left writable by everyone, so its permissions do not stop a write through
  // it.
  fs::permissions(planted, fs::perms::all);
  give_away(planted);
  // For user 1000 this is "kioskadmin-1000".
  const fs::path ours = shared / ("kioskadmin-" + std::to_string(::geteuid()));

  // The order matters: the first pass finds our folder's name free, and the second removes
  // whatever the first one left there before planting a folder under that name.
  for (bool folder_planted : {false, true}) {
    SCOPED_TRACE(folder_planted ? "our folder's name taken" : "test.pdf taken");
    if (folder_planted) {
      fs::remove_all(ours);
      fs::create_directories(ours);
      // Mode 0777 makes the folder unfit even when the test is not run as root and give_away
      // leaves it ours.
      fs::permissions(ours, fs::perms::all);
      give_away(ours);
    }
    // XDG_RUNTIME_DIR is unset so that the choice falls on TMPDIR. This must come before
    // default_paths(), which is called under these values.
    ScopedEnv env{{"TMPDIR", shared.string()}, {"XDG_RUNTIME_DIR", std::nullopt}};
    starts_.clear();
    platform::Paths where = platform::default_paths();
    where.fonts_folder = paths().fonts_folder;
    host::Outcome outcome = test_ticket(kData, where, recorder());
    ASSERT_TRUE(outcome.ok()) << outcome.json();
    EXPECT_TRUE(read_file(planted) == "planted") << "the planted file was written through";
    ASSERT_EQ(starts_.size(), 1u);
    const fs::path printed = ticket_path(where.temp_folder);
    EXPECT_EQ(printed.filename(), "test.pdf");
    // The ticket lies exactly one folder below the shared one, as in
    // shared/kioskadmin-1000/test.pdf when that name is free.
    EXPECT_EQ(printed.parent_path().parent_path(), shared);
    EXPECT_TRUE(is_private_folder(printed.parent_path())) << printed;
    if (folder_planted) EXPECT_NE(printed.parent_path(), ours);
    EXPECT_THAT(read_file(printed), StartsWith("%PDF-"));
  }
}

// The session's runtime folder holds the ticket only when it is this user's own, mode 0700.
TEST_F(TicketCommandTest, TheRuntimeFolderIsUsedOnlyWhenPrivate) {
  const fs::path shared = root_ / "shared";
  fs::create_directories(shared);
  // The permissions are set after the creation because the umask limits the mode a new folder
  // gets; this way it is exactly `perms`.
  auto folder = [&](const std::string& name, fs::perms perms) {
    fs::create_directories(root_ / name);
    fs::permissions(root_ / name, perms);
    return root_ / name;
  };
  const fs::path runtime = folder("runtime", fs::perms::owner_all);
  // Mode 0755: others may read the folder but not write in it, and that is already enough to
  // refuse it.
  const fs::path open = folder("open", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
  // The link leads to the one folder that is accepted, so it can only be refused for being a link.
  fs::create_directory_symlink(runtime, root_ / "link");
  struct Case {
    std::string runtime;
    bool used;
  } cases[] = {
      {runtime.string(), true},
      {open.string(), false},
      {(root_ / "link").string(), false},
      {(root_ / "absent").string(), false},
      {"relative", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runtime);
    ScopedEnv env{{"TMPDIR", shared.string()}, {"XDG_RUNTIME_DIR", c.runtime}};
    const std::string chosen = platform::default_paths().temp_folder;
    if (c.used)
      EXPECT_EQ(chosen, c.runtime);
    else
      EXPECT_EQ(fs::path(chosen).parent_path(), shared);
    // This applies to both branches. lstat must find the folder, so default_paths() has to have
    // created the fallback and not merely named it.
    EXPECT_TRUE(is_private_folder(chosen));
  }
  const fs::path other = folder("other", fs::perms::owner_all);
  give_away(other);
  // Only root can really give the folder away. For anyone else it is still their own private
  // folder and would rightly be chosen.
  if (::geteuid() == 0) {
    ScopedEnv env{{"TMPDIR", shared.string()}, {"XDG_RUNTIME_DIR", other.string()}};
    EXPECT_EQ(fs::path(platform::default_paths().temp_folder).parent_path(), shared) << "another user's folder";
  }
}

// Without HOME (nor XDG_DATA_HOME) there is no image folder of the user's own: the program
// refuses to start rather than fall back to a folder every user can write.
TEST(DefaultPaths, NoHomeIsRefused) {
  {
    ScopedEnv env{{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}};
    // The inner handler checks the message and throws again, because EXPECT_THROW checks the type
    // alone and needs the exception to leave the block.
    EXPECT_THROW(
        {
          try {
            platform::default_paths();
          } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), StartsWith("HOME is not set"));
            throw;
          }
        },
        std::runtime_error);
  }
  {
    // An empty HOME is refused just like an unset one.
    ScopedEnv env{{"HOME", ""}, {"XDG_DATA_HOME", std::nullopt}};
    EXPECT_THROW(platform::default_paths(), std::runtime_error);
  }
  {
    // XDG_DATA_HOME is enough without HOME. The result is "/srv/borne/data" followed by
    // "/kioskadmin/images/", closing slash included.
    ScopedEnv env{{"HOME", std::nullopt}, {"XDG_DATA_HOME", "/srv/borne/data"}};
    EXPECT_EQ(platform::default_paths().image_folder, "/srv/borne/data/kioskadmin/images/");
  }
}

// The running program's own folder (the reader's, on Windows); POSIX has no system folder.
TEST(DefaultPaths, TheProgramsFolder) {
  EXPECT_TRUE(fs::exists(fs::path(platform::program_folder()) / "ticket_test")) << platform::program_folder();
  // The launch tests above rely on this empty value when they compare only the end of the
  // PowerShell path.
  EXPECT_EQ(platform::system_folder(), "");
}

// The texts and fonts are valid, so the command gets as far as choosing the file's path. The
// caller is told of the failure, but the log must stay empty.
TEST_F(TicketCommandTest, NoTemporaryFolderFailsSilently) {
  platform::Paths where = paths();
  where.temp_folder.clear();
  host::Outcome outcome = test_ticket(kData, where, recorder());
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(error_of(outcome), "Impossible d'écrire le ticket : aucun dossier temporaire n'est défini");
  EXPECT_THAT(log_, IsEmpty());
  EXPECT_THAT(starts_, IsEmpty());
}

}  // namespace
}  // namespace kiosk::ticket
