/*
 * Runs write_file_replacing() against a real folder and checks both the bytes and the complete
 * list of names left there, so a stray temporary file fails a test as surely as wrong content. The
 * fixture gives each test a fresh folder and removes it afterwards. The cases cover a normal
 * replacement, refused destinations, the cleanup of leftovers and a writer process killed at
 * various moments, which relies on /proc to see into that process.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace kiosk::platform {
namespace {

namespace fs = std::filesystem;

class WriteFileReplacing : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process number and test name together keep tests that run at the same time out of each
    // other's folders.
    folder_ = fs::temp_directory_path() / ("kiosk-files-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died may have left a folder of the same name, whose files would show up in
    // names().
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string at(const std::string& name) const { return (folder_ / name).string(); }
  std::string content(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Hidden names are listed too, which is what lets a leftover temporary file be noticed.
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_)) found.insert(entry.path().filename().string());
    return found;
  }

  fs::path folder_;
};

TEST_F(WriteFileReplacing, ReplacesWholeAndKeepsTheFilesMode) {
  ASSERT_TRUE(write_file_replacing(at("a.png"), "old and longer").ok());
  ::chmod(at("a.png").c_str(), 0444);
  // The rename needs write permission on the folder, not on the 0444 file. The new text is
  // shorter, so a write in place without truncation would leave a tail of the old one.
  Result<void> written = write_file_replacing(at("a.png"), "new");
  ASSERT_TRUE(written.ok()) << written.error().text;
  EXPECT_EQ(content("a.png"), "new");
  EXPECT_EQ(fs::status(at("a.png")).permissions(), fs::perms(0444));
  EXPECT_EQ(names(), std::set<std::string>{"a.png"});
}

TEST_F(WriteFileReplacing, FailuresLeaveTheFolderAsItWas) {
  std::ofstream(folder_ / "target.png") << "target";
  fs::create_symlink(folder_ / "target.png", folder_ / "link.png");
  fs::create_directory(folder_ / "folder.png");
  struct {
    std::string path;
    // The link and the folder are refused by the lstat() check; the third case fails when its
    // missing parent folder is opened.
    int error;
  } cases[] = {
      {at("link.png"), ELOOP},
      {at("folder.png"), EISDIR},
      {at("absent/a.png"), ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Result<void> written = write_file_replacing(c.path, "written through");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().system.value(), c.error);
    // link.png points here, so a write through the link would show in this file.
    EXPECT_EQ(content("target.png"), "target");
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.png"));
    EXPECT_EQ(names(), (std::set<std::string>{"target.png", "link.png", "folder.png"}));
  }
}

// What a crash leaves is removed by the next write into the folder; another writer's file, which
// it holds locked, is not.
TEST_F(WriteFileReplacing, RemovesTheLeftoversOfACrash) {
  const std::string left = ".~kioskadmin-0123456789abcdef0123456789abcdef.partial";
  const std::string held = ".~kioskadmin-fedcba9876543210fedcba9876543210.partial";
  ASSERT_TRUE(is_partial_file_name(left));
  std::ofstream(folder_ / left) << "left";
  std::ofstream(folder_ / held) << "held";
  // Prefix and suffix both occur, but the name ends in ".png", so it is no partial name and must
  // survive.
  std::ofstream(folder_ / ".~kioskadmin-.partial.png") << "a picture";
  // An flock() lock belongs to this open file, so the cleanup's own open of it conflicts even
  // within one process. The descriptor stays open until the write is done.
  int holder = ::open(at(held).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  ASSERT_TRUE(write_file_replacing(at("a.png"), "a").ok());
  ::close(holder);
  EXPECT_EQ(names(), (std::set<std::string>{"a.png", held, ".~kioskadmin-.partial.png"}));
}

// Killed while it writes, or at any moment, the writer leaves the old file or the new one, whole.
TEST_F(WriteFileReplacing, AKillDuringTheWriteLeavesTheOldFileWhole) {
  const std::string old_bytes(1 << 20, 'o');
  // 96 MiB keeps the writer busy long enough to be caught midway.
  std::string new_bytes(size_t{96} << 20, 'n');
  ASSERT_TRUE(write_file_replacing(at("a.png"), old_bytes).ok());
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    // The child ends with _exit(), so it never reaches TearDown(), which would delete the folder
    // under the parent.
    if (writer == 0) {
      (void)write_file_replacing(at("a.png"), new_bytes);
      ::_exit(0);
    }
    if (round == 0) {
      // Once surely in the middle: when the writer's open file in the folder holds some bytes.
      bool writing = false;
      // Gives up after 20000 pauses of 100 microseconds, at least two seconds in all.
      for (int tries = 0; tries < 20000 && !writing; ++tries) {
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(writer) + "/fd",
                                                     fs::directory_options::skip_permission_denied)) {
          std::error_code ignored;
          std::string target = fs::read_symlink(fd.path(), ignored).string();
          struct stat info {};
          // A file without a name still reads as a path inside the folder, and stat() through the
          // /proc entry reaches it. A size strictly between zero and the full length means the
          // write is under way.
          if (target.starts_with(folder_.string() + "/") && ::stat(fd.path().c_str(), &info) == 0 &&
              S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size < static_cast<off_t>(new_bytes.size()))
            writing = true;
        }
        if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      EXPECT_TRUE(writing) << "the writer was never seen writing";
    } else {
      // Rounds 1 to 5 wait 10, 40, 90, 160 and 250 ms, so the kill falls at different stages,
      // possibly after the end.
      std::this_thread::sleep_for(std::chrono::milliseconds(round * round * 10));
    }
    ::kill(writer, SIGKILL);
    // Once the child is reaped its descriptors are closed and its lock is gone, so the next write
    // can remove what it left.
    int status = 0;
    ::waitpid(writer, &status, 0);
    const std::string now = content("a.png");
    EXPECT_TRUE(now == old_bytes || now == new_bytes) << "a file of " << now.size() << " bytes";
    if (round == 0) EXPECT_EQ(now, old_bytes);
    // Puts the old bytes back for the next round and clears any named leftover of the killed
    // writer, which the next check confirms.
    ASSERT_TRUE(write_file_replacing(at("a.png"), old_bytes).ok());
    EXPECT_EQ(names(), std::set<std::string>{"a.png"});
  }
}

}  // namespace
}  // namespace kiosk::platform
