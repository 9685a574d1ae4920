#include "images/image_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>

#include "host/dispatcher.h"
#include "images/base64.h"
#include "platform/error_log.h"
#include "platform/paths.h"

namespace kiosk::images {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Gives a test its own tree: `images` is the folder the commands work in, `elsewhere` holds files
// a user might choose, and the root itself holds files the commands must not reach. SetUp and
// TearDown must stay paired, because the installed log sink points at this object.
class ImageCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests running in parallel out of each other's
    // tree.
    root_ = fs::temp_directory_path() / ("kiosk-images-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left a tree with the same name; its files would
    // upset the checks on what exists.
    fs::remove_all(root_);
    fs::create_directories(folder());
    fs::create_directories(root_ / "elsewhere");
    // The sink captures `this` and appends to log_, so it must be replaced before the fixture is
    // destroyed. The previous sink is kept for that.
    previous_ = platform::set_log_sink([this](std::string_view line) { log_.emplace_back(line); });
  }
  void TearDown() override {
    platform::set_log_sink(std::move(previous_));
    // DeleteFailureKeepsTheFile takes the write permission off the folder, and remove_all could
    // not empty it without this. The call throws on a missing path, so a test that removes the
    // folder has to create it again before it ends.
    fs::permissions(folder(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }
  fs::path folder() const { return root_ / "images"; }
  // ImageCommands joins folder and name by plain concatenation, so the separator must be at the
  // end here.
  std::string folder_text() const { return folder().string() + "/"; }
  void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  // Builds a command object whose dialog answers `chosen` at once; the default, nullopt, plays a
  // user who cancels. The result is a temporary in most calls, which is enough for a direct call
  // but not for the table from ImageCommands::commands(), whose entries point back at the object.
  ImageCommands commands(std::optional<std::string> chosen = std::nullopt) {
    return ImageCommands(folder_text(), [chosen] { return chosen; });
  }

  fs::path root_;
  std::vector<std::string> log_;
  platform::LogSink previous_;
};

TEST_F(ImageCommandsTest, GetLogoEncodesTheWholeFile) {
  // The explicit length 7 keeps the bytes after the embedded NUL. Seven bytes encode to (7 + 2) /
  // 3 * 4 = 12 characters, the last two being padding, so this covers a NUL, high bytes and a
  // partial last group at once.
  write(folder() / "logo.PNG", std::string("\x89PNG\0\x01\xff", 7));
  // An empty file is a success with an empty text, unlike a missing one.
  write(folder() / "empty.png", "");
  auto logo = commands().get_logo("logo.PNG");
  ASSERT_TRUE(logo.ok());
  EXPECT_EQ(json::parse(logo.json()), "iVBORwAB/w==");
  auto empty = commands().get_logo("empty.png");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(json::parse(empty.json()), "");
  EXPECT_TRUE(log_.empty());
}

TEST_F(ImageCommandsTest, GetLogoFailuresCarryTheSystemText) {
  write(root_ / "secret.png", "secret");
  // Names that fail the plain-name check must give the same text as a file that is absent, so the
  // answer does not tell whether something exists outside the folder. The empty name differs: it
  // passes the check, folder + "" is the folder itself, and the system answers error 21. The two
  // names with a colon are ordinary here and simply absent. The NUL case needs its length of 12,
  // or the string would end at "secret.png".
  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {"missing.png", "Error reading image : No such file or directory (os error 2)"},
      {"", "Error reading image : Is a directory (os error 21)"},
      {"../secret.png", "Error reading image : No such file or directory (os error 2)"},
      {"..\\secret.png", "Error reading image : No such file or directory (os error 2)"},
      {(root_ / "secret.png").string(), "Error reading image : No such file or directory (os error 2)"},
      {"C:secret.png", "Error reading image : No such file or directory (os error 2)"},
      {"..", "Error reading image : No such file or directory (os error 2)"},
      {". .", "Error reading image : No such file or directory (os error 2)"},
      {std::string("secret.png\0x", 12), "Error reading image : No such file or directory (os error 2)"},
      {"a.png:stream", "Error reading image : No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    auto outcome = commands().get_logo(c.name);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(json::parse(outcome.json()), c.expected);
    // Comparing the whole vector also proves that a failure is logged once, not once per layer.
    EXPECT_EQ(log_, std::vector<std::string>{"[ERROR] " + c.expected});
  }
}

TEST_F(ImageCommandsTest, LinksOutOfTheFolderAreNotFollowed) {
  write(root_ / "secret.png", "secret");
  // The link's own name is plain, so the name check lets it through; the refusal has to come from
  // reading with Links::Refuse.
  fs::create_symlink(root_ / "secret.png", folder() / "link.png");
  auto outcome = commands().get_logo("link.png");
  ASSERT_FALSE(outcome.ok());
  auto list = commands().get_carrousel({"link.png"});
  EXPECT_EQ(json::parse(list.json()), json::array({""}));
  // Deleting the link removes the link, never its target.
  EXPECT_TRUE(commands().delete_carrousel("link.png").ok());
  EXPECT_TRUE(fs::exists(root_ / "secret.png"));
  EXPECT_FALSE(fs::is_symlink(folder() / "link.png"));
}

TEST_F(ImageCommandsTest, GetCarrouselKeepsOrderAndLengthAndLogsEachMissingFile) {
  write(folder() / "a.png", "a");
  write(folder() / "c.jpg", "ccc");
  // Five names must give five places, because the page matches pictures to names by position. The
  // second "a.png" takes the branch that copies the text already in the answer, and "../a.png"
  // fails the name check without touching the disk.
  auto outcome = commands().get_carrousel({"a.png", "b.png", "c.jpg", "a.png", "../a.png"});
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(json::parse(outcome.json()), json::array({"YQ==", "", "Y2Nj", "YQ==", ""}));
  // Unlike get_logo, the list logs the path without the system's reason, and the command as a
  // whole still succeeds.
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "[ERROR] Impossible de trouver l'image : " + folder_text() + "b.png",
                      "[ERROR] Impossible de trouver l'image : " + folder_text() + "../a.png",
                  }));
  auto none = commands().get_carrousel({});
  EXPECT_EQ(none.json(), "[]");
}

TEST_F(ImageCommandsTest, DeleteCarrousel) {
  write(folder() / "a.png", "a");
  write(root_ / "outside.png", "o");
  EXPECT_EQ(commands().delete_carrousel("a.png").json(), "null");
  EXPECT_FALSE(fs::exists(folder() / "a.png"));
  EXPECT_EQ(commands().delete_carrousel("a.png").json(), "null");  // twice: nothing to do
  // A name that fails the check is answered like a file already gone: null, with no log line,
  // which the empty log_ below confirms.
  EXPECT_EQ(commands().delete_carrousel("../outside.png").json(), "null");
  EXPECT_EQ(commands().delete_carrousel((root_ / "outside.png").string()).json(), "null");
  EXPECT_TRUE(fs::exists(root_ / "outside.png"));
  EXPECT_TRUE(log_.empty());

  // A directory has a plain name and exists, so it gets past both early returns and reaches the
  // delete, whose failure is then reported.
  fs::create_directories(folder() / "sub");
  auto folder_delete = commands().delete_carrousel("sub");
  ASSERT_FALSE(folder_delete.ok());
  EXPECT_EQ(json::parse(folder_delete.json()), "Impossible de supprimer l'image : Is a directory (os error 21)");
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(ImageCommandsTest, DeleteFailureKeepsTheFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  write(folder() / "a.png", "a");
  // Removing a file needs write permission on its directory, not on the file, so the folder is the
  // one to change.
  fs::permissions(folder(), fs::perms::owner_write, fs::perm_options::remove);
  auto outcome = commands().delete_carrousel("a.png");
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(json::parse(outcome.json()), "Impossible de supprimer l'image : Permission denied (os error 13)");
  EXPECT_TRUE(fs::exists(folder() / "a.png"));
}

TEST_F(ImageCommandsTest, SelectAndSaveImage) {
  write(root_ / "elsewhere" / "New.JPG", "new");
  write(folder() / "New.JPG", "old");
  // The answer is the bare file name, which the page can later pass to get_logo, and not the path
  // that was chosen.
  auto copied = commands((root_ / "elsewhere" / "New.JPG").string()).select_and_save_image();
  ASSERT_TRUE(copied.ok());
  EXPECT_EQ(json::parse(copied.json()), "New.JPG");
  std::ifstream in(folder() / "New.JPG");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");

  // A file chosen inside the folder is not copied onto itself.
  auto same = commands(folder_text() + "New.JPG").select_and_save_image();
  EXPECT_EQ(json::parse(same.json()), "New.JPG");
  EXPECT_TRUE(log_.empty());
}

TEST_F(ImageCommandsTest, SelectAndSaveImageFailures) {
  auto cancelled = commands().select_and_save_image();
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(json::parse(cancelled.json()), "Pas de fichier sélectionné");
  EXPECT_EQ(log_, std::vector<std::string>{"[ERROR] Pas de fichier sélectionné"});

  write(root_ / "elsewhere" / "a.png", "a");
  // The source is still there and small, so the name and size checks pass and the error comes from
  // the copy finding no destination folder.
  fs::remove_all(folder());
  log_.clear();
  auto missing = commands((root_ / "elsewhere" / "a.png").string()).select_and_save_image();
  ASSERT_FALSE(missing.ok());
  std::string text = "Problème lors de la copie du fichier : No such file or directory (os error 2)";
  EXPECT_EQ(json::parse(missing.json()), text);
  EXPECT_EQ(log_, std::vector<std::string>{"[ERROR] " + text});

  // A link planted in the folder under the chosen name is never written through.
  fs::create_directories(folder());
  write(root_ / "target.png", "keep");
  fs::create_symlink(root_ / "target.png", folder() / "a.png");
  auto through = commands((root_ / "elsewhere" / "a.png").string()).select_and_save_image();
  ASSERT_FALSE(through.ok());
  // A refusal alone would not prove enough: the target's bytes show that nothing was written
  // before the failure.
  std::ifstream in(root_ / "target.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

// Runs `body` in a child process with a mount namespace of its own, where `folder` is a tmpfs of
// `bytes`: a disk that fills up, and the machine's own mounts untouched. Root only.
void on_a_small_disk(const fs::path& folder, size_t bytes, const std::function<void()>& body) {
  // The child gets a copy of the fixture, so what `body` adds to log_ or changes in other
  // variables is never seen by the parent. Checks on them must be made inside `body`.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The order matters. The new namespace comes first, then every mount in it is made private so
    // that the tmpfs does not propagate back to the machine, and only then is the tmpfs mounted
    // over the folder. The && chain stops at the first step that fails.
    bool mounted = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0;
    if (!mounted) {
      std::perror("a tmpfs in a mount namespace of its own");
      ::_exit(2);
    }
    // An ASSERT that fails in `body` only returns from `body`, so the failure is carried to the
    // parent as exit status 1, while 2 means the mount failed. Leaving by _exit skips TearDown in
    // the child, which would otherwise delete the tree the parent still uses.
    body();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WIFEXITED is tested first because the exit status means nothing if a signal ended the child.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's failures are above";
}

TEST_F(ImageCommandsTest, ACopyOntoAFullDiskLeavesThePictureThere) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
  // The disk holds 1024 KiB. The old picture takes 400 KiB and the new one is 1200 KiB, so the
  // copy must run out of space; its source lies in `elsewhere`, outside the small disk.
  on_a_small_disk(folder(), 1 << 20, [&] {
    const std::string old_bytes(400 << 10, 'o');
    write(folder() / "New.png", old_bytes);
    write(root_ / "elsewhere" / "New.png", std::string(1200 << 10, 'n'));
    auto refused = commands((root_ / "elsewhere" / "New.png").string()).select_and_save_image();
    ASSERT_FALSE(refused.ok());
    const std::string text = "Problème lors de la copie du fichier : No space left on device (os error 28)";
    EXPECT_EQ(json::parse(refused.json()), text);
    EXPECT_EQ(log_, std::vector<std::string>{"[ERROR] " + text});
    auto listed = [&] {
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(folder())) names.push_back(entry.path().filename().string());
      return names;
    };
    // The folder must hold the old picture alone: a partial copy left behind would go on taking
    // the space that the next copy needs.
    EXPECT_EQ(listed(), std::vector<std::string>{"New.png"});
    std::ifstream kept(folder() / "New.png", std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(kept), {}) == old_bytes) << "the old picture changed";

    // With room again, the copy replaces it whole.
    const std::string new_bytes(300 << 10, 'c');
    // 300 KiB fits beside the old 400 KiB, so the new file can be complete on the disk before it
    // replaces the old one.
    write(root_ / "elsewhere" / "New.png", new_bytes);
    auto copied = commands((root_ / "elsewhere" / "New.png").string()).select_and_save_image();
    ASSERT_TRUE(copied.ok()) << copied.json();
    std::ifstream replaced(folder() / "New.png", std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(replaced), {}) == new_bytes);
    EXPECT_EQ(listed(), std::vector<std::string>{"New.png"});
  });
}

// The names of the copy's own temporary files are no pictures: not read, not chosen.
TEST_F(ImageCommandsTest, ACopysTemporaryFileIsNoPicture) {
  const std::string partial = ".~kioskadmin-0123456789abcdef0123456789abcdef.partial";
  // The file really exists in the folder, so the failure below comes from its name and not from a
  // missing file.
  write(folder() / partial, "half");
  EXPECT_FALSE(commands().get_logo(partial).ok());
  write(root_ / "elsewhere" / partial, "chosen");
  auto chosen = commands((root_ / "elsewhere" / partial).string()).select_and_save_image();
  ASSERT_FALSE(chosen.ok());
  EXPECT_EQ(json::parse(chosen.json()),
            "Problème lors de la copie du fichier : le nom « " + partial +
                " » ne peut pas être relu dans le dossier des images ; renommez le fichier");
}

// Sparse files: a size far beyond memory costs no disk, and reading it whole would fail the test
// (the allocation) or hang it.
TEST_F(ImageCommandsTest, PicturesLargerThanTheLimitAreRefusedFromTheirSize) {
  const uint64_t huge = uint64_t{64} << 30;
  // Writes one byte and then stretches the file, which leaves a hole that reads as zeros and takes
  // almost no disk blocks.
  auto sized = [](const fs::path& path, uint64_t size) {
    std::ofstream(path, std::ios::binary).put('x');
    fs::resize_file(path, size);
  };
  sized(folder() / "huge.png", huge);
  sized(folder() / "just-over.png", kLargestImage + 1);
  write(folder() / "a.png", "a");
  write(folder() / "c.jpg", "ccc");
  // Spells the text out instead of calling too_large_text, so a change to the limit or the wording
  // shows up here. What is shown differs by command: the name for get_logo, the full path for the
  // list and for a chosen file.
  auto refused = [](const std::string& shown) { return shown + " dépasse la taille maximale d'une image (32 Mo)"; };

  for (std::string name : {"huge.png", "just-over.png"}) {
    SCOPED_TRACE(name);
    log_.clear();
    auto logo = commands().get_logo(name);
    ASSERT_FALSE(logo.ok());
    std::string text = "Error reading image : " + refused(name);
    EXPECT_EQ(json::parse(logo.json()), text);
    EXPECT_EQ(log_, std::vector<std::string>{"[ERROR] " + text});

    // The other pictures of the list are read as usual; the refused one leaves an empty place.
    log_.clear();
    auto list = commands().get_carrousel({"a.png", name, "c.jpg"});
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(json::parse(list.json()), json::array({"YQ==", "", "Y2Nj"}));
    EXPECT_EQ(log_,
              std::vector<std::string>{"[ERROR] Impossible de trouver l'image : " + refused(folder_text() + name)});
    // The refused file counts as 0 in the size estimate: 2 + 3 * 3 for brackets, quotes and
    // commas, plus 4 + 4 for the two small pictures, makes 19 characters.
    EXPECT_LT(list.json().capacity(), size_t{1} << 20) << "no room is kept for the refused file";

    // A chosen picture is checked before it is copied, also one already in the folder.
    write(folder() / "taken.png", "old");
    sized(root_ / "elsewhere" / "taken.png", fs::file_size(folder() / name));
    // The second path equals its destination, so no copy would take place. It is refused only
    // because the size check comes before that comparison.
    for (const fs::path& chosen : {root_ / "elsewhere" / "taken.png", folder() / name}) {
      SCOPED_TRACE(chosen.string());
      log_.clear();
      auto saved = commands(chosen.string()).select_and_save_image();
      ASSERT_FALSE(saved.ok());
      std::string copy_text = "Problème lors de la copie du fichier : " + refused(chosen.string());
      EXPECT_EQ(json::parse(saved.json()), copy_text);
      EXPECT_EQ(log_, std::vector<std::string>{"[ERROR] " + copy_text});
    }
    std::ifstream in(folder() / "taken.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << "the file of that name is kept";
  }

  // Deleting is not reading: a huge file can still be taken out of the folder.
  EXPECT_TRUE(commands().delete_carrousel("huge.png").ok());
  EXPECT_FALSE(fs::exists(folder() / "huge.png"));
}

TEST_F(ImageCommandsTest, APictureAtTheLimitIsRead) {
  std::ofstream(folder() / "limit.png", std::ios::binary).put('x');
  fs::resize_file(folder() / "limit.png", kLargestImage);
  auto logo = commands().get_logo("limit.png");
  ASSERT_TRUE(logo.ok());
  // The limit itself is allowed, since the checks use > and not >=. 33,554,432 bytes give
  // 44,739,244 characters of Base64, plus the two quotes.
  EXPECT_EQ(logo.json().size(), (kLargestImage + 2) / 3 * 4 + 2);
  EXPECT_EQ(commands((folder() / "limit.png").string()).select_and_save_image().json(), "\"limit.png\"");
  EXPECT_TRUE(log_.empty());
}

// Only regular files are pictures. A FIFO in the folder (or chosen) would hold an open, and
// every later command behind it, until someone wrote to it; a device may never end.
TEST_F(ImageCommandsTest, AFifoOrADeviceReadsAsAMissingFileAtOnce) {
  ASSERT_EQ(::mkfifo((folder() / "fifo.png").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((root_ / "elsewhere" / "chosen.png").c_str(), 0644), 0);
  write(folder() / "a.png", "a");
  const std::string missing = "No such file or directory (os error 2)";
  // Run away from the test's thread: should a read wait on the FIFO, a writer opened after a
  // while lets it go and the test fails instead of hanging.
  auto run = [&](std::function<host::Outcome()> command) {
    // The async policy forces a thread of its own; a deferred task would not start until get(),
    // and wait_for would never report it ready.
    std::future<host::Outcome> done = std::async(std::launch::async, std::move(command));
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "the command waited on the FIFO";
      // A non-blocking open for writing succeeds only if a reader holds the FIFO. Closing it at
      // once gives that reader end of file, which lets the stuck command finish so that get()
      // below can return.
      for (const fs::path& fifo : {folder() / "fifo.png", root_ / "elsewhere" / "chosen.png"})
        if (int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
    }
    return done.get();
  };

  auto logo = run([&] { return commands().get_logo("fifo.png"); });
  ASSERT_FALSE(logo.ok());
  EXPECT_EQ(json::parse(logo.json()), "Error reading image : " + missing);

  log_.clear();
  auto list = run([&] { return commands().get_carrousel({"fifo.png", "a.png"}); });
  EXPECT_EQ(json::parse(list.json()), json::array({"", "YQ=="}));
  EXPECT_EQ(log_, std::vector<std::string>{"[ERROR] Impossible de trouver l'image : " + folder_text() + "fifo.png"});

  // /dev/zero covers the device case: it reports no useful size and reading it never ends, so
  // neither the size check nor reading up to the end would stop it.
  for (std::string chosen : {(root_ / "elsewhere" / "chosen.png").string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(chosen);
    auto saved = run([&] { return commands(chosen).select_and_save_image(); });
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(json::parse(saved.json()), "Problème lors de la copie du fichier : " + missing);
    EXPECT_FALSE(fs::exists(folder() / platform::file_name_of(chosen)));
  }
}

// The names the chooser gives are the names the reads accept: a colon is an ordinary character
// here (a desktop's screenshots hold them); a name no read would accept is refused before the copy.
TEST_F(ImageCommandsTest, EveryNameACopyAnswersReadsBack) {
  for (std::string name : {"Screenshot from 2019-01-01 12:34:56.png", "C:logo.png", "a.png:stream"}) {
    SCOPED_TRACE(name);
    write(root_ / "elsewhere" / name, "shot");
    log_.clear();
    auto saved = commands((root_ / "elsewhere" / name).string()).select_and_save_image();
    ASSERT_TRUE(saved.ok()) << saved.json();
    EXPECT_EQ(json::parse(saved.json()), name);
    // Feeds the answered name straight back, as the page would, so the copy and the reads must
    // agree on which names are acceptable.
    auto logo = commands().get_logo(json::parse(saved.json()));
    ASSERT_TRUE(logo.ok()) << logo.json();
    EXPECT_EQ(json::parse(logo.json()), "c2hvdA==");
    EXPECT_EQ(json::parse(commands().get_carrousel({name}).json()), json::array({"c2hvdA=="}));
    EXPECT_TRUE(commands().delete_carrousel(name).ok());
    EXPECT_FALSE(fs::exists(folder() / name));
    EXPECT_TRUE(log_.empty());
  }
  for (std::string name : {"a\\b.png", "..", ". ."}) {
    SCOPED_TRACE(name);
    fs::create_directories(root_ / "chosen");
    // The two names made only of dots and spaces get no file; only the one with a backslash does.
    // The refusal must come from the name alone in either case.
    if (name.find_first_not_of(". ") != std::string::npos) write(root_ / "chosen" / name, "x");
    log_.clear();
    auto saved = commands((root_ / "chosen" / name).string()).select_and_save_image();
    ASSERT_FALSE(saved.ok());
    std::string text = "Problème lors de la copie du fichier : le nom « " + name +
                       " » ne peut pas être relu dans le dossier des images ; renommez le fichier";
    EXPECT_EQ(json::parse(saved.json()), text);
    EXPECT_EQ(log_, std::vector<std::string>{"[ERROR] " + text});
    // For ".." the path exists anyway, being the folder's parent, so existence alone would fail
    // the check; only a regular file would mean that something was copied.
    EXPECT_FALSE(fs::exists(folder() / name) && fs::is_regular_file(folder() / name));
  }
}

// A name repeated in the list is read once and answered in each of its places; a missing one
// is logged once. Past the answer's budget, places stay empty and the cause is logged.
TEST_F(ImageCommandsTest, RepeatedNamesAreReadOnceAndTheAnswerStaysWithinItsBudget) {
  write(folder() / "a.png", "aaa");     // 4 characters of Base64
  write(folder() / "b.png", "bbbbbb");  // 8
  // With a budget of 12, the places go: a (4 used), gone, a (8), gone, b needs 8 with 4 left and
  // stays empty, a (12), b, a no longer fits. A name whose first place stayed empty is stored with
  // length 0, so its repeats add nothing and log nothing.
  const ImageCommands images(
      folder_text(), [] { return std::nullopt; }, 12);
  auto list = images.get_carrousel({"a.png", "gone.png", "a.png", "gone.png", "b.png", "a.png", "b.png", "a.png"});
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(json::parse(list.json()), json::array({"YWFh", "", "YWFh", "", "", "YWFh", "", ""}));
  // The message shows the budget in whole MB, and 12 >> 20 is 0.
  const std::string over = " : les images de la liste dépassent ensemble la taille maximale d'une réponse (0 Mo)";
  // "a.png" is logged although it was read and answered three times, because its fourth place no
  // longer fits; "b.png" is logged at its first place and not again at its second.
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "[ERROR] Impossible de trouver l'image : " + folder_text() + "gone.png",
                      "[ERROR] Impossible de trouver l'image : " + folder_text() + "b.png" + over,
                      "[ERROR] Impossible de trouver l'image : " + folder_text() + "a.png" + over,
                  }));
}

// A saved list may name one picture tens of thousands of times (80,000 times in under 1 MB of
// record); its answer, through the dispatcher as the page calls it, has one place per name and
// stays within the budget, instead of sizing a buffer of names x picture.
TEST_F(ImageCommandsTest, EightyThousandTimesOnePictureThroughTheDispatcher) {
  const std::string picture(size_t{1} << 20, '\x5a');
  write(folder() / "logo.png", picture);
  // Needs a name, and must be declared before the dispatcher: the command table captures a pointer
  // to this object, so a temporary would leave the entries dangling.
  const ImageCommands images = commands();
  host::Dispatcher dispatcher(images.commands());
  const size_t count = 80'000;
  // The two ids tell the outcomes apart: an answer for function 1 is a success, one for function 2
  // a failure.
  json call = {{"cmd", "get_carrousel"}, {"callback", 1}, {"error", 2}};
  call["images"] = std::vector<std::string>(count, "logo.png");
  host::Reply reply = dispatcher.dispatch(call.dump());
  ASSERT_TRUE(std::holds_alternative<host::Answer>(reply));
  const host::Answer& answer = std::get<host::Answer>(reply);
  ASSERT_EQ(answer.function_id, 1u) << answer.json.substr(0, 200);

  // Read without building 80,000 values: a list of quoted Base64 texts, commas between them.
  std::string expected_text;
  append_base64(expected_text, picture);
  std::string_view body(answer.json);
  ASSERT_TRUE(body.starts_with('[') && body.ends_with(']'));
  body = body.substr(1, body.size() - 2);
  size_t places = 0, filled = 0, characters = 0;
  bool empty_seen = false;
  // Base64 holds no comma, so splitting at commas is exact. `start <= body.size()` lets the last
  // place through; there find() gives npos, min() turns it into the end, and the next start lies
  // past it, which ends the loop.
  for (size_t start = 0; start <= body.size(); ++places) {
    size_t end = std::min(body.find(',', start), body.size());
    std::string_view place = body.substr(start, end - start);
    ASSERT_TRUE(place.size() >= 2 && place.front() == '"' && place.back() == '"');
    place = place.substr(1, place.size() - 2);
    if (place.empty()) {
      empty_seen = true;
    } else {
      // This holds because all places need the same length: once one does not fit, no later one
      // can. With mixed sizes a smaller picture could still fit after an empty place.
      ASSERT_FALSE(empty_seen) << "the places filled come first, in order";
      ASSERT_TRUE(place == expected_text) << "place " << places;
      ++filled;
      characters += place.size();
    }
    start = end + 1;
  }
  EXPECT_EQ(places, count);
  EXPECT_GT(filled, 0u);
  EXPECT_LE(characters, kLargestCarouselAnswer);
  // The megabyte encodes to 1,398,104 characters. 191 of them make 267,037,864, under the budget
  // of 268,435,456, and one more would exceed it.
  EXPECT_GT(characters + expected_text.size(), kLargestCarouselAnswer) << "filled up to the budget";
  // Thousands of places stay empty, yet the cause is logged once, thanks to the flag kept with the
  // name's first place.
  EXPECT_EQ(log_, std::vector<std::string>{"[ERROR] Impossible de trouver l'image : " + folder_text() +
                                           "logo.png : les images de la liste dépassent ensemble la taille "
                                           "maximale d'une réponse (256 Mo)"});
}

}  // namespace
}  // namespace kiosk::images
