// The record and its history in the SQLite file: whole after the service is killed during saves,
// with or without load, and the old record kept when the disk fills during a save.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/resource.h>

#include "config_service_test_support.h"
#include "load_driver.h"
#include "service_process.h"
#include "store.h"

namespace kiosk::config_service {
namespace {

using testing::ConfigServiceLoadTest;
using testing::ConfigServiceTest;
using testing::Json;
using testing::LoadDriver;
using testing::LoadSettings;
using testing::ServiceProcess;

TEST_F(ConfigServiceTest, RecordAndHistoryAreWholeAfterAKillDuringSaves) {
  login();
  const Json old_record = get_record();
  Json before_round = old_record;
  int saves_committed = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::vector<Json> sent;
    constexpr int kSaves = 300;
    for (int i = 0; i < kSaves; ++i) {
      Json body = save_body();
      body["nomRestaurant"] = "Restaurant " + std::to_string(round) + "-" + std::to_string(i);
      // Large enough that a save spans many pages of the file.
      body["traduction"]["accueil"]["titre"] = std::string(40'000 + i, static_cast<char>('a' + i % 26));
      body["delai"] = 60 + i;
      sent.push_back(body);
    }
    std::atomic<int> acknowledged{-1};
    std::thread writer([&] {
      auto cli = client();
      for (int i = 0; i < kSaves; ++i) {
        auto res = cli.Put(("/configuration/" + id_).c_str(), session(), sent[i].dump(), "application/json");
        if (!res || res->status != 200) return;
        acknowledged = i;
      }
    });
    const int kill_after = 5 + 7 * round;
    for (int waited = 0; acknowledged < kill_after && waited < 3000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    service_->kill_hard();
    writer.join();
    ASSERT_GE(acknowledged, kill_after);

    start();
    const Json stored = get_record();
    ASSERT_TRUE(stored.is_object());
    auto as_stored = [this](const Json& body) {
      Json record = Json{{"_id", id_}};
      for (const auto& [key, value] : body.items()) record[key] = value;
      return record;
    };
    int found = -2;  // -1: the record from before the first round
    if (round == 0 && stored == old_record) found = -1;
    for (int i = 0; i < kSaves && found == -2; ++i)
      if (stored == as_stored(sent[i])) found = i;
    // Whole, and never older than the last save acknowledged before the kill.
    EXPECT_GE(found, acknowledged.load()) << stored.dump().substr(0, 300);

    // The history agrees: newest first, the records this round's saves replaced, in order, and
    // before them the record the round started from; never more than its size.
    const auto versions = stored_history();
    saves_committed += found + 1;
    ASSERT_EQ(versions.size(), static_cast<std::size_t>(std::min(saves_committed, kHistorySize)));
    for (int k = 0; k <= found && k < static_cast<int>(versions.size()); ++k) {
      SCOPED_TRACE("version " + std::to_string(k) + " from the newest");
      const Json expected = k == found ? before_round : as_stored(sent[found - 1 - k]);
      ASSERT_EQ(versions[k], expected) << versions[k].dump().substr(0, 300);
    }
    before_round = stored;
  }
  ASSERT_EQ(service_->stop(), 0);

  const auto database = data_dir() / "config-service.sqlite3";
  EXPECT_EQ(testing::stored_value(database, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(testing::stored_value(database, "PRAGMA journal_mode"), "wal");
}

TEST_F(ConfigServiceLoadTest, RecordIsACommittedOneAfterKillsUnderLoad) {
  const LoadSettings settings = load_settings();
  std::mt19937 random(20261217);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    LoadSettings each = settings;
    each.port = port();
    each.duration = std::chrono::seconds(30);
    LoadDriver driver(each);
    std::atomic<bool> stop{false};
    std::thread load([&] { driver.run(stop); });
    // A random moment once saves are flowing.
    for (int waited = 0; driver.acknowledged_records().empty() && waited < 3000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 1500));
    service_->kill_hard();
    stop = true;
    load.join();

    start();
    const std::string stored = get_record().dump();
    const auto acknowledged = driver.acknowledged_records();
    EXPECT_FALSE(acknowledged.empty());
    // Whole: exactly one of the records sent, and once a save was acknowledged, not the older one.
    EXPECT_EQ(driver.sent_records().count(stored), 1u) << stored.substr(0, 600);
    if (!acknowledged.empty()) {
      EXPECT_NE(stored, driver.stored_form(each.save_body));
    }
  }
}

TEST_F(ConfigServiceTest, FullDiskDuringASaveKeepsTheOldRecord) {
  login();
  // A first save, then a restart whose files may grow only a little: the next large save finds
  // the disk full. (A file-size limit stands in for the full disk; its signal is ignored, so
  // writes fail as they do on a full disk.)
  Json body = save_body();
  body["nomBorne"] = "Avant le disque plein";
  ASSERT_EQ(put(body)->status, 200);
  ASSERT_EQ(service_->stop(), 0);
  const auto database = data_dir() / "config-service.sqlite3";
  const auto size = std::filesystem::file_size(database);

  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit limited = before;
  limited.rlim_cur = size + 48 * 1024;
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limited);
  std::string failure;
  service_ = ServiceProcess::start({"--port", "0", "--data", data_dir().string()}, log_file(), &failure);
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, old_handler);
  ASSERT_TRUE(service_) << failure;

  Json large = body;
  large["nomBorne"] = "Trop grand pour le disque";
  large["traduction"]["accueil"]["titre"] = std::string(400'000, 'x');
  auto res = put(large);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_EQ(Json::parse(res->body),
            "La configuration n'a pas pu être enregistrée (écriture impossible sur le disque) ; "
            "la configuration précédente est conservée");
  EXPECT_EQ(get_record()["nomBorne"], "Avant le disque plein");

  // Still serving: a save that fits goes through, and survives a restart.
  body["nomBorne"] = "Après le disque plein";
  res = put(body);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  start();
  EXPECT_EQ(get_record()["nomBorne"], "Après le disque plein");
}

}  // namespace
}  // namespace kiosk::config_service
