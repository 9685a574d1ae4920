// Saves need the session a password creation or check opened: the token's forms, its hash only
// in the file, its idle time, its end.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "config_service_test_support.h"
#include "sessions.h"

namespace kiosk::config_service {
namespace {

using testing::ConfigServiceTest;
using testing::Json;
using testing::read_bytes;

// Every session of the data file looks `seconds` older, as if unused for that long.
void age_sessions(const std::filesystem::path& database, std::int64_t seconds) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  const std::string sql = "UPDATE session SET last_used = last_used - " + std::to_string(seconds);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST_F(ConfigServiceTest, SavesNeedASessionThatThePasswordOpened) {
  const std::string path = "/configuration/" + id_;
  // No password yet, so no session: nothing saves.
  auto res = client().Put(path.c_str(), save_body().dump(), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
  EXPECT_EQ(res->get_header_value("WWW-Authenticate"), "Bearer realm=\"kioskadmin\"");
  EXPECT_EQ(Json::parse(res->body),
            "Sauvegarde refusée : le mot de passe d'administration n'a pas été validé pour cette session");

  login();
  const Json before = get_record();
  Json body = save_body();
  body["nomBorne"] = "Borne de la session";
  struct Case {
    const char* name;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"no Authorization", {}, 401},
      {"another scheme", {{"Authorization", "Basic " + token_}}, 401},
      {"an unknown token", {{"Authorization", "Bearer " + std::string(64, 'a')}}, 401},
      {"the token cut short", {{"Authorization", "Bearer " + token_.substr(1)}}, 401},
      {"a blank inside", {{"Authorization", "Bearer " + token_.substr(0, 10) + " " + token_.substr(10)}}, 401},
      {"from an allowed page, without token", {{"Origin", "kiosk://localhost"}}, 401},
      {"the token", {{"Authorization", "bearer " + token_}}, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    res = client().Put(path.c_str(), c.headers, body.dump(), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    if (c.status == 401) {
      EXPECT_NE(res->get_header_value("WWW-Authenticate").find("Bearer"), std::string::npos);
      EXPECT_TRUE(Json::parse(res->body, nullptr, false).is_string()) << res->body;
      EXPECT_EQ(get_record(), before);
      // The page reads the refusal like any other.
      if (c.headers.count("Origin") != 0) {
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "kiosk://localhost");
      }
    }
  }
  EXPECT_EQ(get_record()["nomBorne"], "Borne de la session");

  // A restart keeps the session; the file holds only its hash.
  start();
  EXPECT_EQ(put(body)->status, 200);
  ASSERT_EQ(service_->stop(), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_dir())) {
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(read_bytes(entry.path()).find(token_), std::string::npos);
  }
  start();

  // Used within its idle time, a session stays open however long the editing lasts.
  const auto database = data_dir() / "config-service.sqlite3";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    age_sessions(database, kSessionIdleSeconds - 60);
    EXPECT_EQ(put(body)->status, 200);
  }
  // Unused for longer, it has ended: the page asks for the password again, which opens another.
  age_sessions(database, kSessionIdleSeconds + 60);
  res = put(body);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
  EXPECT_EQ(Json::parse(res->body),
            "Sauvegarde refusée : la session a expiré, veuillez rentrer de nouveau le mot de passe");
  EXPECT_NE(res->get_header_value("WWW-Authenticate").find("error=\"invalid_token\""), std::string::npos);
  const std::string ended = token_;
  login();
  EXPECT_NE(token_, ended);
  EXPECT_EQ(put(body)->status, 200);
}

}  // namespace
}  // namespace kiosk::config_service
