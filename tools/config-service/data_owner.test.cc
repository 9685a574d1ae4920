// Run as root on the folder of the service's user, every action acts as that user.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config_service_test_support.h"

namespace kiosk::config_service {
namespace {

using testing::Json;
using testing::RecordCommandTest;

TEST_F(RecordCommandTest, AsRootOnTheServiceUsersFolderActsAsThatUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // The service's folder, owned by its user; the service stopped, as an installer may find it.
  login();
  save([](Json& b) { b["nomBorne"] = "Borne de nobody"; });
  ASSERT_EQ(service_->stop(), 0);
  service_.reset();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_dir()))
    ASSERT_EQ(chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(chown(data_dir().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  Json imported = save_body();
  imported["nomBorne"] = "Importée par root";
  const auto file = dir_ / "root-only.json";
  std::ofstream(file) << imported.dump();
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);  // readable by root only: read before the switch

  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--history"}, {"--export", "-"}, {"--restore", "1"}, {"--import", file.string()}, {"--reset-password"}}) {
    SCOPED_TRACE(args.front());
    const auto result = command(args);
    EXPECT_EQ(result.status, 0) << result.err;
  }
  // Nothing in the folder is root's: the service's user can still open, lock and write all of it.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_dir())) {
    SCOPED_TRACE(entry.path().string());
    struct stat info {};
    ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody->pw_uid);
  }
  const auto seed_copy = dir_ / "seed.json";
  std::filesystem::copy_file(KIOSK_CONFIG_SEED_FILE, seed_copy);
  start({"--seed", seed_copy.string()});
  EXPECT_EQ(get_record()["nomBorne"], "Importée par root");
  struct stat served {};
  ASSERT_EQ(stat(("/proc/" + std::to_string(service_->pid())).c_str(), &served), 0);
  EXPECT_EQ(served.st_uid, nobody->pw_uid) << "served as root";
}

}  // namespace
}  // namespace kiosk::config_service
