// The reference service on a failing disk, run as a real child process over HTTP: with its data
// folder on a tmpfs that fills up, and with write and flush errors injected into it by libfiu's
// fiu-run, a save, a password creation or a password check answers an error, never 200/201; the
// record, its history and the password stay as they were; reads go on; and once the disk works
// again the next save succeeds without a restart. Root only (a mount namespace of its own).
#include <gtest/gtest.h>
#include <httplib.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config_service_test_support.h"
#include "service_process.h"

namespace kiosk::config_service {
namespace {

namespace fs = std::filesystem;
using testing::kSanitized;
using Json = nlohmann::ordered_json;
using testing::ServiceProcess;

class DiskFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "a disk of its own needs root (a mount namespace)";
    dir_ = fs::temp_directory_path() / ("config-service-disk-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(data_dir());
    // This test's process only: the machine's mounts stay as they are.
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0);
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    ASSERT_EQ(::mount("tmpfs", data_dir().c_str(), "tmpfs", 0, "size=2m,mode=0700"), 0);
    std::ifstream seed(KIOSK_CONFIG_SEED_FILE);
    seed_ = Json::parse(seed);
    id_ = seed_["_id"];
  }
  void TearDown() override {
    service_.reset();
    if (!dir_.empty()) {
      ::umount(data_dir().c_str());
      fs::remove_all(dir_);
    }
  }

  void start(const std::vector<std::string>& launcher = {}) {
    service_.reset();
    std::string failure;
    service_ =
        ServiceProcess::start({"--port", "0", "--data", data_dir().string()}, dir_ / "service.log", &failure, launcher);
    ASSERT_TRUE(service_) << failure;
  }
  fs::path data_dir() const { return dir_ / "data"; }
  httplib::Client client() const {
    httplib::Client cli("127.0.0.1", service_->port());
    cli.set_read_timeout(20, 0);
    return cli;
  }
  int status_of(const httplib::Result& res) const { return res ? res->status : -1; }
  httplib::Result post_password(const std::string& path, const std::string& password) const {
    return client().Post(path.c_str(), Json{{"id", id_}, {"password", password}}.dump(), "application/json");
  }
  httplib::Result put(const std::string& name) const {
    Json body = seed_;
    body.erase("_id");
    body["firstConnection"] = false;
    body["nomBorne"] = name;
    // Large enough that a save needs new pages of the file.
    body["traduction"]["accueil"]["titre"] = std::string(60'000, name.empty() ? 'x' : name[0]);
    return client().Put(("/configuration/" + id_).c_str(), {{"Authorization", "Bearer " + token_}}, body.dump(),
                        "application/json");
  }
  Json record() const {
    auto res = client().Get("/configuration");
    return res && res->status == 200 ? Json::parse(res->body) : Json();
  }
  void log_in() {
    auto res = post_password("/configuration/password/validation", "Pot-au-feu");
    ASSERT_EQ(status_of(res), 200);
    token_ = Json::parse(res->body)["token"];
  }
  // Fills the data folder's disk to its last byte.
  void fill_disk() {
    std::ofstream filler(data_dir() / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
    filler.close();
    std::ofstream crumbs(data_dir() / "crumbs", std::ios::binary);
    while (crumbs.put('f')) crumbs.flush();
  }
  void free_disk() {
    fs::remove(data_dir() / "filler");
    fs::remove(data_dir() / "crumbs");
  }
  // Versions kept in the history, and the database's own verdict on itself.
  std::pair<int, std::string> history_and_integrity() const {
    const auto database = data_dir() / "config-service.sqlite3";
    const std::string versions = testing::stored_value(database, "SELECT count(*) FROM history");
    return {versions.empty() ? -1 : std::stoi(versions), testing::stored_value(database, "PRAGMA integrity_check")};
  }

  fs::path dir_;
  Json seed_;
  std::string id_;
  std::string token_;
  std::optional<ServiceProcess> service_;
};

TEST_F(DiskFaultsTest, AFullDiskRefusesWritesKeepsEverythingAndRecoversWithoutARestart) {
  start();
  fill_disk();
  // The first connection: no password can be created on a full disk, and none is half made.
  EXPECT_GE(status_of(post_password("/configuration/password", "Pot-au-feu")), 500);
  EXPECT_EQ(record()["firstConnection"], true);
  EXPECT_EQ(status_of(post_password("/configuration/password/validation", "Pot-au-feu")), 409);
  free_disk();
  ASSERT_EQ(status_of(post_password("/configuration/password", "Pot-au-feu")), 201);
  log_in();
  ASSERT_EQ(status_of(put("Avant")), 200);
  const Json before = record();

  fill_disk();
  for (const char* name : {"Pendant 1", "Pendant 2"}) {
    SCOPED_TRACE(name);
    auto res = put(name);
    EXPECT_EQ(status_of(res), 500);
    if (res) {
      EXPECT_EQ(Json::parse(res->body),
                "La configuration n'a pas pu être enregistrée (écriture impossible sur le disque) ; "
                "la configuration précédente est conservée");
    }
    EXPECT_TRUE(record() == before) << "reads go on, and give the record as it was";
  }
  // A password check whose session cannot be kept is no success either.
  auto check = post_password("/configuration/password/validation", "Pot-au-feu");
  EXPECT_NE(status_of(check), 200);
  EXPECT_NE(status_of(check), 201);
  EXPECT_EQ(status_of(post_password("/configuration/password", "Autre")), 409);

  free_disk();
  ASSERT_EQ(status_of(put("Après")), 200) << "the next save after the disk has room, without a restart";
  EXPECT_EQ(record()["nomBorne"], "Après");
  const auto [versions, integrity] = history_and_integrity();
  EXPECT_EQ(versions, 2) << "the seed and \"Avant\", nothing of the refused saves";
  EXPECT_EQ(integrity, "ok");
  log_in();  // the password is the one created
}

// Errors injected into the running service's own writes and flushes (libfiu's POSIX wrappers,
// switched on and off with fiu-ctrl while it serves).
TEST_F(DiskFaultsTest, InjectedWriteAndFlushErrorsRefuseSavesAndPassTheReadsThrough) {
  if (kSanitized) GTEST_SKIP() << "the fault injector's preloaded library cannot come before the sanitizer's runtime";
  if (std::system("command -v fiu-run >/dev/null && command -v fiu-ctrl >/dev/null") != 0)
    GTEST_FAIL() << "fiu-run and fiu-ctrl (Debian's fiu-utils) are needed";
  const std::string control = (dir_ / "fiu").string();
  start({"fiu-run", "-x", "-f", control});
  ASSERT_EQ(status_of(post_password("/configuration/password", "Pot-au-feu")), 201);
  log_in();
  ASSERT_EQ(status_of(put("Avant")), 200);
  const Json before = record();
  const std::string pid = std::to_string(service_->pid());
  auto fiu = [&](const std::string& command) {
    return std::system(("fiu-ctrl -f '" + control + "' -c '" + command + "' " + pid).c_str());
  };
  // SQLite writes its pages with pwrite64 and flushes with fdatasync.
  for (const char* point : {"posix/io/sync/fdatasync", "posix/io/rw/pwrite"}) {
    SCOPED_TRACE(point);
    ASSERT_EQ(fiu(std::string("enable name=") + point + ",failnum=5"), 0);
    auto res = put(std::string("Pendant ") + point);
    fiu(std::string("disable name=") + point);
    EXPECT_EQ(status_of(res), 500);
    EXPECT_TRUE(record() == before) << "the record as it was";
  }
  ASSERT_EQ(status_of(put("Après")), 200);
  EXPECT_EQ(record()["nomBorne"], "Après");
  service_.reset();  // killed: the file must be whole without a clean stop too
  const auto [versions, integrity] = history_and_integrity();
  EXPECT_EQ(versions, 2);
  EXPECT_EQ(integrity, "ok");
}

}  // namespace
}  // namespace kiosk::config_service
