// The one-time setup code the first password creation needs while one waits, made before the
// service ever ran and out of another local user's reach.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config_service_test_support.h"

namespace kiosk::config_service {
namespace {

using testing::as_user;
using testing::Json;
using testing::RecordCommandTest;

// Gives the last line of a command's output, where the code is printed. "a\nb\n" gives "b"; a text
// of one line comes back whole, without its ending newlines.
std::string last_line(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  return trimmed.substr(trimmed.rfind('\n') == std::string::npos ? 0 : trimmed.rfind('\n') + 1);
}

// Follows a code through its whole life: asked for twice, refused in several forms, accepted once,
// then replaced by a reset. Each part starts from the state the one before it left.
TEST_F(RecordCommandTest, FirstPasswordNeedsTheSetupCodeWhileOneWaits) {
  const std::string create = "/configuration/password";
  // Posts one creation and gives its HTTP status, or 0 when no answer came. A null code leaves the
  // field out of the body, which is not the same as sending an empty one: 428 against 403 below.
  auto create_with = [&](const Json& code) {
    Json body{{"id", id_}, {"password", "Pissaladière"}};
    if (!code.is_null()) body["setupCode"] = code;
    auto res = client().Post(create.c_str(), body.dump(), "application/json");
    return res ? res->status : 0;
  };
  const auto asked = command({"--setup-code"});
  ASSERT_EQ(asked.status, 0) << asked.err;
  const std::string code = last_line(asked.out);
  // The classes follow the code's alphabet: no 0 or 1, and no I, L or O.
  ASSERT_TRUE(std::regex_match(code, std::regex("[2-9A-HJKMNP-Z]{4}-[2-9A-HJKMNP-Z]{4}-[2-9A-HJKMNP-Z]{4}"))) << code;
  EXPECT_EQ(last_line(command({"--setup-code"}).out), code) << "the waiting code, not a new one";
  struct stat info {};
  ASSERT_EQ(stat((data_dir() / "setup-code").c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::string typed = code;  // as a person may type it: lower case, no dashes
  typed.erase(std::remove(typed.begin(), typed.end(), '-'), typed.end());
  std::transform(typed.begin(), typed.end(), typed.begin(), [](unsigned char c) { return std::tolower(c); });
  // The order matters. The refused attempts come first and must leave the code usable, the typed
  // form then creates the password, and the last step shows that even the right code gets 409 once
  // a password exists.
  const struct {
    const char* name;
    Json code;
    int status;
  } steps[] = {
      {"no code", nullptr, 428},
      {"a wrong code", "2222-3333-4444", 403},
      {"the code cut short", code.substr(0, 9), 403},
      {"an empty code", "", 403},
      {"a code as a number", 42, 406},
      {"the code as typed", typed, 201},
      {"again, once created", code, 409},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(create_with(step.code), step.status);
  }
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "setup-code")) << "a used code stays";
  // With a password in place the command says so instead of making a code nobody needs.
  EXPECT_NE(command({"--setup-code"}).out.find("an administration password exists"), std::string::npos);

  // A reset forgets the password and prints a new code, which the next creation needs.
  const auto reset = command({"--reset-password"});
  ASSERT_EQ(reset.status, 0) << reset.err;
  const std::string second = last_line(reset.out);
  EXPECT_NE(second, code);
  EXPECT_EQ(create_with(nullptr), 428);
  // The first code stays refused after the reset, and trying it does not use up the second.
  EXPECT_EQ(create_with(code), 403);
  EXPECT_EQ(create_with(second), 201);
}

// Runs the command on a folder of its own, where this test starts no service, and expects both the
// code and the database from it.
TEST_F(RecordCommandTest, SetupCodeIsMadeBeforeTheServiceEverRan) {
  const auto fresh = dir_ / "fresh";
  const auto asked = command({"--setup-code"}, fresh);
  ASSERT_EQ(asked.status, 0) << asked.err;
  EXPECT_TRUE(std::filesystem::exists(fresh / "setup-code"));
  EXPECT_TRUE(std::filesystem::exists(fresh / "config-service.sqlite3"));
}

// Needs root to give files away and to act as another user. The stranger must fail both ways, by
// reading the file and by asking the service, and the code's holder must still succeed afterwards.
TEST_F(RecordCommandTest, AnotherLocalUserCannotClaimTheFirstConnection) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // The package's state: the folder the service's user's, a code made as root for the installer.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_dir()))
    ASSERT_EQ(chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  // The iterator gives what the folder contains but not the folder itself, so its owner is changed
  // apart.
  ASSERT_EQ(chown(data_dir().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  // Lets other users enter the test's own folder, so that its mode is not what stops the stranger.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const auto asked = command({"--setup-code"});
  ASSERT_EQ(asked.status, 0) << asked.err;
  // A local user of no account of the kiosk's: cannot read the code, and without it the
  // password cannot be created.
  passwd stranger{};
  stranger.pw_uid = 4242;
  stranger.pw_gid = 4242;
  // The number must belong to no account on the machine, or the stranger would be a real user.
  ASSERT_EQ(getpwuid(stranger.pw_uid), nullptr);
  const int service_port = port();
  const std::string id = id_;
  EXPECT_TRUE(as_user(stranger, [&] {
    // The error is checked too: a missing file would also fail to open, but with ENOENT, and would
    // prove nothing about permissions.
    const bool unreadable = open((data_dir() / "setup-code").c_str(), O_RDONLY) < 0 && errno == EACCES;
    httplib::Client cli("127.0.0.1", service_port);
    auto without =
        cli.Post("/configuration/password", Json{{"id", id}, {"password", "à moi"}}.dump(), "application/json");
    auto guessed =
        cli.Post("/configuration/password",
                 Json{{"id", id}, {"password", "à moi"}, {"setupCode", "2345-6789-ABCD"}}.dump(), "application/json");
    return unreadable && without && without->status == 428 && guessed && guessed->status == 403;
  }));
  // The stranger's attempts changed nothing: the record still waits for its first password.
  EXPECT_EQ(get_record()["firstConnection"], true);
  Json body{{"id", id_}, {"password", "la borne"}, {"setupCode", last_line(asked.out)}};
  auto res = client().Post("/configuration/password", body.dump(), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 201);
}

}  // namespace
}  // namespace kiosk::config_service
