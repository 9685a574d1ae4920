// The program: loopback only, a busy port a clear failure, and the socket systemd hands over.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "config_service_test_support.h"

namespace kiosk::config_service {
namespace {

using testing::ConfigServiceTest;
using testing::ServiceProcess;

TEST_F(ConfigServiceTest, ListensOnLoopbackOnly) {
  // /proc/net/tcp lists listening sockets with their local address in hexadecimal.
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, ":%04X", port());
  int listening = 0;
  while (std::getline(tcp, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (state != "0A" || local.size() < 13 || local.substr(8) != wanted) continue;
    ++listening;
    EXPECT_EQ(local.substr(0, 8), "0100007F");
  }
  EXPECT_EQ(listening, 1);
  std::ifstream tcp6("/proc/net/tcp6");
  while (std::getline(tcp6, line)) EXPECT_EQ(line.find(std::string(wanted) + " "), std::string::npos);
}

TEST_F(ConfigServiceTest, BusyPortIsAClearFailure) {
  const auto result = ServiceProcess::run_to_exit(
      {"--port", std::to_string(port()), "--data", (dir_ / "other").string()}, dir_ / "other.log");
  EXPECT_NE(result.status, 0);
  EXPECT_EQ(result.out.find("listening"), std::string::npos);
  EXPECT_NE(result.err.find("already in use"), std::string::npos) << result.err;
  EXPECT_EQ(client().Get("/configuration")->status, 200);
}

// A port free at the moment (the system's choice for a socket bound to port 0).
int free_port() {
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  close(sock);
  return ntohs(address.sin_port);
}

TEST_F(ConfigServiceTest, ServesTheSocketSystemdHandsOver) {
  service_.reset();
  const int port = free_port();
  std::string failure;
  // The socket handed over wins over --port.
  service_ =
      ServiceProcess::start_activated(port, {"--port", "1", "--data", data_dir().string()}, log_file(), &failure);
  ASSERT_TRUE(service_) << failure;
  EXPECT_EQ(service_->port(), port);
  EXPECT_EQ(get_record(), seed_);
  // The Host check follows the socket's port.
  auto res = client().Get("/configuration", {{"Host", "localhost:1"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403);
  login();
  EXPECT_EQ(put(save_body())->status, 200);
  EXPECT_EQ(service_->stop(), 0);
}

}  // namespace
}  // namespace kiosk::config_service
