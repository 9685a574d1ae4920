// The administration password: the pace of wrong guesses, its creation and check over HTTP,
// its argon2id hash, the count of wrong guesses across restarts, and the right password let in
// while guesses flood.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "config_service_test_support.h"
#include "passwords.h"

namespace kiosk::config_service {
namespace {

using testing::ConfigServiceTest;
using testing::Json;
using testing::read_bytes;

TEST(ConfigServicePasswords, WrongGuessesArePacedAfterAFewFreeOnes) {
  for (std::int64_t failures = 0; failures <= 3; ++failures)
    EXPECT_EQ(pause_after_wrong_guess(failures).count(), 0) << failures;
  // Running up to 10,000 shows the pause stays fixed instead of growing with the count. ASSERT
  // stops at the first bad value, where EXPECT would print thousands.
  for (std::int64_t failures = 4; failures <= 10'000; ++failures) {
    ASSERT_GE(pause_after_wrong_guess(failures).count(), 250) << failures;
    ASSERT_LE(pause_after_wrong_guess(failures).count(), 1000) << failures;
  }
}

// The steps share one service and run in table order, each relying on the state the earlier ones
// left: the 409 of the first check needs no password to exist yet, and the 409 of the second
// creation needs the first to have succeeded. Reordering rows changes the expected statuses.
TEST_F(ConfigServiceTest, PasswordCreationAndCheck) {
  const std::string create = "/configuration/password";
  const std::string check = "/configuration/password/validation";
  // The wrong-password row sends this same text plus one trailing space, so it would be accepted
  // if the service trimmed what it receives.
  const std::string secret = "Sel&Poivre 2024!";
  struct Step {
    const char* name;
    std::string path;
    std::string body;
    int status;
  } steps[] = {
      {"check before any password", check, Json{{"id", id_}, {"password", secret}}.dump(), 409},
      {"no password member", create, Json{{"id", id_}}.dump(), 400},
      {"empty password", create, Json{{"id", id_}, {"password", ""}}.dump(), 406},
      {"password as number", create, Json{{"id", id_}, {"password", 1234}}.dump(), 406},
      {"unknown record", create, Json{{"id", "inconnu"}, {"password", secret}}.dump(), 404},
      {"create", create, Json{{"id", id_}, {"password", secret}}.dump(), 201},
      {"create again", create, Json{{"id", id_}, {"password", "autre"}}.dump(), 409},
      {"right password", check, Json{{"id", id_}, {"password", secret}}.dump(), 200},
      {"wrong password", check, Json{{"id", id_}, {"password", secret + " "}}.dump(), 403},
      {"unknown record check", check, Json{{"id", "inconnu"}, {"password", secret}}.dump(), 404},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    auto res = client().Post(s.path.c_str(), s.body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, s.status);
    // Checked on refusals as well as successes: no answer may quote the password back.
    EXPECT_EQ(res->body.find(secret), std::string::npos);
    // A creation or an accepted check opens a session: a new random token each time.
    const std::string token = session_token(res->body);
    // Integer division keeps the class of the status: 201 / 100 is 2 and needs a token, 403 / 100
    // is 4 and must come without one.
    EXPECT_EQ(!token.empty(), res->status / 100 == 2) << res->body;
    if (!token.empty()) {
      EXPECT_EQ(token.size(), 64u);
      // token_ holds the latest token, so the accepted check is compared with the one its creation
      // step returned.
      EXPECT_NE(token, token_);
      token_ = token;
    }
  }
  // Creating the password ends the first connection in the stored record itself.
  Json record = get_record();
  // The record is read back from the service, then the flag is tried both ways with an otherwise
  // identical body: true is refused with 406 and false is saved, so the flag alone explains the
  // refusal.
  EXPECT_EQ(record["firstConnection"], false);
  Json body = save_body();
  body["firstConnection"] = true;
  EXPECT_EQ(put(body)->status, 406);
  body["firstConnection"] = false;
  EXPECT_EQ(put(body)->status, 200);
}

TEST_F(ConfigServiceTest, PasswordIsStoredAsArgon2idAndNeverWritten) {
  const std::string secret = "Croque-Monsieur#42";
  ASSERT_EQ(post_password("/configuration/password", secret)->status, 201);
  ASSERT_EQ(post_password("/configuration/password/validation", secret)->status, 200);
  // Stopped before the database is opened and the files are scanned, so nothing is still being
  // written while they are read.
  ASSERT_EQ(service_->stop(), 0);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((data_dir() / "config-service.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT hash FROM admin_password", -1, &query, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  // Copied into a string at once, because SQLite frees the column's text when the statement is
  // finalized.
  const std::string hash = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
  sqlite3_finalize(query);
  sqlite3_close(db);
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;

  // Looks at the raw bytes of each regular file under the test's folder, not just the database, so
  // a password leaked into a log there would also be found.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(read_bytes(entry.path()).find(secret), std::string::npos);
  }
}

// Wrong passwords in a row, as the service keeps them.
std::int64_t stored_failures(const std::filesystem::path& database) {
  sqlite3* db = nullptr;
  // Stays -1 when the database cannot be opened or queried, so a failed read never passes for a
  // count of zero.
  std::int64_t failures = -1;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // The service may be writing while this second connection reads: wait up to 5 s for its lock
    // rather than fail at once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* query = nullptr;
    // sum() over no rows is NULL, which coalesce turns into 0, so an empty table and a stored zero
    // read the same.
    if (sqlite3_prepare_v2(db, "SELECT coalesce(sum(failures), 0) FROM password_backoff", -1, &query, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW)
      failures = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return failures;
}

TEST_F(ConfigServiceTest, RepeatedFailuresAreCountedAcrossRestartsButNeverLockTheRightPassword) {
  const std::string check = "/configuration/password/validation";
  const std::string secret = "Tarte-Tatin";
  const auto database = data_dir() / "config-service.sqlite3";
  ASSERT_EQ(post_password("/configuration/password", secret)->status, 201);
  // Attempts 4 and 5 are past the free ones and so are paced, yet they still get a plain 403: the
  // pace delays guesses and does not change their answer.
  for (int attempt = 1; attempt <= 5; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_EQ(post_password(check, "faux")->status, 403);
  }
  EXPECT_EQ(stored_failures(database), 5);
  start();
  EXPECT_EQ(post_password(check, "faux")->status, 403);
  // 6 rather than 1: the count went on from the 5 stored before the restart.
  EXPECT_EQ(stored_failures(database), 6);
  // The right password right after: accepted, and the count starts again.
  EXPECT_EQ(post_password(check, secret)->status, 200);
  EXPECT_EQ(stored_failures(database), 0);
}

TEST_F(ConfigServiceTest, RightPasswordGetsInWhileGuessesFlood) {
  const std::string check = "/configuration/password/validation";
  const std::string secret = "Blanquette";
  ASSERT_EQ(post_password("/configuration/password", secret)->status, 201);
  // Two clients guessing, each a wrong password every 50 ms; meanwhile the right one, sent
  // once a second, is let in every time, and the guesses stay within the pace.
  std::atomic<bool> guessing{true};
  std::atomic<int> guesses{0};
  // Counts lost connections as well as unexpected statuses, so a service that sheds load under the
  // flood fails the test.
  std::atomic<int> other_answers{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> guessers;
  for (int i = 0; i < 2; ++i)
    guessers.emplace_back([&] {
      while (guessing) {
        auto res = post_password(check, "devine");
        if (res && res->status == 403) {
          ++guesses;
        } else {
          ++other_answers;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  std::vector<int> right;
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    auto res = post_password(check, secret);
    // A missing answer is recorded as 0, which fails the comparison below instead of dereferencing
    // an empty result.
    right.push_back(res ? res->status : 0);
  }
  // Cleared before the joins, since the guessing threads loop until they see it.
  guessing = false;
  for (auto& thread : guessers) thread.join();
  // Taken after the joins, so the time spent on the last guesses in flight counts too. Over 6 s
  // the bound below gives 5 * 3 + 3 = 18 free guesses plus 6 / 0.25 = 24 paced ones, 42 in all;
  // 0.25 s is half the real pause, which leaves room for timing.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(right, std::vector<int>(5, 200));
  EXPECT_EQ(other_answers, 0);
  // Each right password starts the count again: three free guesses, then one per pause.
  EXPECT_LE(guesses, 5 * 3 + 3 + static_cast<int>(seconds / 0.25)) << "in " << seconds << " s";
}

}  // namespace
}  // namespace kiosk::config_service
