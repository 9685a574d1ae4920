// Helpers of the service's tests: the service as a child process on a temporary data folder
// with a client that logs in and saves, the command-line actions beside it, raw loopback
// connections for clients that misbehave on purpose, and a child acting as another user.
#pragma once
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "load_driver.h"
#include "service_process.h"

namespace kiosk::config_service::testing {

using Json = nlohmann::ordered_json;

// Built with AddressSanitizer (build/asan): slower, and some tests cannot run there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIOSK_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(KIOSK_ADDRESS_SANITIZER) || defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

inline std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline Json seed_record() { return Json::parse(read_bytes(KIOSK_CONFIG_SEED_FILE)); }

class ConfigServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("config-service-" + std::string(info->name()) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data");
    seed_ = seed_record();
    id_ = seed_["_id"];
    start();
  }

  void TearDown() override {
    service_.reset();
    std::filesystem::remove_all(dir_);
  }

  void start(std::vector<std::string> extra = {}) {
    service_.reset();
    std::vector<std::string> args{"--port", "0", "--data", data_dir().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string failure;
    service_ = ServiceProcess::start(args, log_file(), &failure);
    ASSERT_TRUE(service_) << failure;
  }

  std::filesystem::path data_dir() const { return dir_ / "data"; }
  std::filesystem::path log_file() const { return dir_ / "service.log"; }
  int port() const { return service_->port(); }

  httplib::Client client() const {
    httplib::Client cli("127.0.0.1", port());
    cli.set_read_timeout(20, 0);
    return cli;
  }

  // The seed as a save sends it: once a password exists, firstConnection false.
  Json save_body() const {
    Json body = seed_;
    body.erase("_id");
    if (!token_.empty()) body["firstConnection"] = false;
    return body;
  }

  // Creates the password (the first time) or checks it, and keeps the session token answered,
  // which every save of `put` then presents.
  void login(const std::string& password = "Pot-au-feu") {
    const bool exists = post_password("/configuration/password/validation", password)->status != 409;
    // A creation gives the setup code when one waits (after --reset-password), as the installer would.
    Json body{{"id", id_}, {"password", password}};
    const std::string code = read_bytes(data_dir() / "setup-code");
    if (!exists && !code.empty()) body["setupCode"] = code;
    auto res = client().Post(exists ? "/configuration/password/validation" : "/configuration/password", body.dump(),
                             "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, exists ? 200 : 201) << res->body;
    token_ = session_token(res->body);
    ASSERT_FALSE(token_.empty()) << res->body;
  }

  static std::string session_token(const std::string& body) {
    const Json answer = Json::parse(body, nullptr, false);
    return answer.is_object() && answer.contains("token") && answer["token"].is_string()
               ? answer["token"].get<std::string>()
               : std::string();
  }

  httplib::Headers session() const { return {{"Authorization", "Bearer " + token_}}; }

  httplib::Result put(const Json& body) const {
    return client().Put(("/configuration/" + id_).c_str(), session(), body.dump(), "application/json");
  }

  httplib::Result post_password(const std::string& path, const std::string& password) const {
    return client().Post(path.c_str(), Json{{"id", id_}, {"password", password}}.dump(), "application/json");
  }

  Json get_record() const {
    auto res = client().Get("/configuration");
    if (!res || res->status != 200) return nullptr;
    return Json::parse(res->body, nullptr, false);
  }

  // The records that saves replaced, newest first, read from the file (beside the service).
  std::vector<Json> stored_history() const {
    std::vector<Json> versions;
    sqlite3* db = nullptr;
    const auto file = data_dir() / "config-service.sqlite3";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 5000);
      sqlite3_stmt* query = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT record FROM history ORDER BY version DESC", -1, &query, nullptr) == SQLITE_OK)
        while (sqlite3_step(query) == SQLITE_ROW)
          versions.push_back(Json::parse(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))));
      sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return versions;
  }

  std::filesystem::path dir_;
  Json seed_;
  std::string id_;
  std::string token_;
  std::optional<ServiceProcess> service_;
};

class ConfigServiceLoadTest : public ConfigServiceTest {
 protected:
  // The state of a kiosk in use: a password, so saves carry firstConnection false.
  LoadSettings load_settings() {
    login("Cassoulet");
    Json body = save_body();
    EXPECT_EQ(put(body)->status, 200);
    return LoadSettings{.port = port(), .id = id_, .save_body = body, .password = "Cassoulet", .token = token_};
  }
};

// A raw loopback connection, for clients that misbehave on purpose.
inline int connect_raw(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends `head` on a fresh connection and answers the status of the answer that comes without
// any more being sent (0: none within `within`, or the connection closed first).
inline int status_without_body(int port, const std::string& head, std::chrono::seconds within, int* fd_out = nullptr) {
  const int fd = connect_raw(port);
  if (fd < 0) return 0;
  send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  std::string answer;
  const auto end = std::chrono::steady_clock::now() + within;
  char buffer[4096];
  while (answer.find("\r\n") == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  if (fd_out != nullptr) {
    *fd_out = fd;
  } else {
    close(fd);
  }
  return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

// One `--history` line: number, local date and time, what the save that replaced it changed.
struct HistoryLine {
  int number;
  std::string changes;
};

inline std::vector<HistoryLine> history_lines(const std::string& out) {
  std::vector<HistoryLine> lines;
  const std::regex line(R"((\d+)  \d{4}-\d\d-\d\d \d\d:\d\d:\d\d  (.+))");
  std::istringstream text(out);
  for (std::string each; std::getline(text, each);) {
    std::smatch match;
    if (!std::regex_match(each, match, line)) {
      ADD_FAILURE() << "not a history line: " << each;
      continue;
    }
    lines.push_back({std::stoi(match[1]), match[2]});
  }
  return lines;
}

class RecordCommandTest : public ConfigServiceTest {
 protected:
  testing::ExitResult command(std::vector<std::string> args, const std::filesystem::path& data = {}) const {
    std::vector<std::string> all{"--data", (data.empty() ? data_dir() : data).string()};
    all.insert(all.end(), args.begin(), args.end());
    return ServiceProcess::run_to_exit(all, dir_ / "command.log");
  }

  std::vector<HistoryLine> history() const {
    const auto result = command({"--history"});
    EXPECT_EQ(result.status, 0) << result.err;
    return history_lines(result.out);
  }

  // A save of the seed with `edit` applied; the record the service then holds.
  Json save(const std::function<void(Json&)>& edit) const {
    Json body = save_body();
    edit(body);
    auto res = put(body);
    EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
    return get_record();
  }
};

// Runs `act` in a child process acting as `user`; true when it returned true.
inline bool as_user(const passwd& user, const std::function<bool()>& act) {
  const pid_t child = fork();
  if (child == 0) _exit(setgid(user.pw_gid) == 0 && setuid(user.pw_uid) == 0 && act() ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kiosk::config_service::testing
