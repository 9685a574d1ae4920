// The server's limits against clients that misbehave: slow and half-open clients, header
// floods, and connections past the waiting line.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "config_service_test_support.h"
#include "guarded_server.h"

namespace kiosk::config_service {
namespace {

using testing::ConfigServiceTest;
using testing::connect_raw;
using testing::status_without_body;

// True once the service has closed the connection (bounded wait).
bool closed_by_service(int fd, std::chrono::seconds within) {
  const auto end = std::chrono::steady_clock::now() + within;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) > 0) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return true;
    }
  }
  return false;
}

TEST_F(ConfigServiceTest, SlowAndHalfOpenClientsNeverBlockTheOthers) {
  login();
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
  const std::string head = "GET /configuration HTTP/1.1\r\n" + host + "X-Slow: ";
  // Twelve clients sending their headers one byte every 300 ms, and four that send a save's
  // headers and a part of its body, then nothing.
  std::vector<int> slow;
  for (int i = 0; i < 12; ++i) slow.push_back(connect_raw(port()));
  std::vector<int> half_open;
  for (int i = 0; i < 4; ++i) {
    const int fd = connect_raw(port());
    const std::string start = "PUT /configuration/" + id_ + " HTTP/1.1\r\n" + host + "Authorization: Bearer " + token_ +
                              "\r\nContent-Type: application/json\r\nContent-Length: 5000\r\n\r\n{\"nomBorne\":";
    ASSERT_EQ(send(fd, start.data(), start.size(), MSG_NOSIGNAL), static_cast<ssize_t>(start.size()));
    half_open.push_back(fd);
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    for (std::size_t i = 0; !done; ++i) {
      for (int fd : slow) send(fd, &head[i % head.size()], 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });

  // Meanwhile every other client is answered, one after another, with no long wait.
  for (int i = 0; i < 20; ++i) {
    httplib::Client cli("127.0.0.1", port());
    cli.set_connection_timeout(3, 0);
    cli.set_read_timeout(3, 0);
    auto res = cli.Get("/configuration");
    ASSERT_TRUE(res) << "request " << i << ": " << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
  }
  // The stalled ones are cut off: a request must arrive whole within its time limit.
  for (int fd : half_open) EXPECT_TRUE(closed_by_service(fd, std::chrono::seconds(30)));
  for (int fd : slow) EXPECT_TRUE(closed_by_service(fd, std::chrono::seconds(30)));
  done = true;
  trickle.join();
  for (int fd : slow) close(fd);
  for (int fd : half_open) close(fd);
  EXPECT_EQ(get_record()["nomBorne"], seed_["nomBorne"]);
}

// The resident memory of a process, in KiB, from /proc (0 when it is gone).
long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Sends `head` then `line` over and over (at most `times`) until the service cuts the
// connection; true when it did.
bool sends_until_cut(int fd, const std::string& head, const std::string& line, std::size_t times) {
  if (send(fd, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size())) return true;
  std::string chunk;
  for (std::size_t i = 0; i < 1000; ++i) chunk += line;
  for (std::size_t sent = 0; sent < times; sent += 1000)
    if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) return true;
  return closed_by_service(fd, std::chrono::seconds(15));
}

TEST_F(ConfigServiceTest, HeaderFloodsAreCutBeforeTheyAreStored) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
  // Header blocks a client may send, and ones past the bounds (fields or bytes).
  struct Case {
    const char* name;
    std::size_t fields;
    std::size_t field_bytes;
    bool answered;
  } cases[] = {
      {"forty small fields", 40, 20, true},
      {"sixty fields", 60, 20, true},
      {"a hundred fields", 100, 20, false},
      {"a few long fields", 4, 3000, true},
      {"fields adding up past the bytes", 10, 3000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string head = "GET /configuration HTTP/1.1\r\n" + host;
    for (std::size_t i = 0; i < c.fields; ++i)
      head += "X-F" + std::to_string(i) + ": " + std::string(c.field_bytes, 'v') + "\r\n";
    EXPECT_EQ(status_without_body(port(), head + "\r\n", std::chrono::seconds(10)) == 200, c.answered);
  }

  // Two dozen local clients, each sending a request line and then tiny header fields without
  // end, about 1.1 MiB each: none is stored whole, and meanwhile a client is answered.
  const pid_t pid = service_->pid();
  const long before = resident_kib(pid);
  std::atomic<long> peak{before};
  std::atomic<int> cut{0};
  std::atomic<bool> flooding{true};
  std::vector<std::thread> flood;
  for (int i = 0; i < 24; ++i)
    flood.emplace_back([&] {
      const int fd = connect_raw(port());
      if (fd < 0) return;
      if (sends_until_cut(fd, "GET /configuration HTTP/1.1\r\n" + host, "a00:b\r\n", 190'000)) ++cut;
      close(fd);
    });
  std::thread watch([&] {
    while (flooding) {
      peak = std::max(peak.load(), resident_kib(pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  httplib::Client cli("127.0.0.1", port());
  cli.set_connection_timeout(10, 0);
  cli.set_read_timeout(10, 0);
  auto during = cli.Get("/configuration");
  for (auto& thread : flood) thread.join();
  flooding = false;
  watch.join();
  ASSERT_TRUE(during) << httplib::to_string(during.error());
  EXPECT_EQ(during->status, 200);
  EXPECT_EQ(cut, 24);
  EXPECT_EQ(kill(pid, 0), 0) << "the service is gone";
  EXPECT_LT(peak - before, 32 * 1024) << "KiB more while flooded, from " << before;
  EXPECT_EQ(get_record(), seed_);
}

TEST(GuardedServerLine, ConnectionsPastTheWorkersAndTheLineAreTurnedAwayAtOnce) {
  // A small pool, and times long enough that no held connection ends by itself: of 9 held
  // connections, 2 are served, 3 wait, and the last 4 are answered 503 at once, whatever the
  // machine's load. Once the held ones end, a client is served again.
  ConnectionLimits limits;
  limits.request_time = std::chrono::minutes(2);
  limits.idle_time = std::chrono::minutes(2);
  limits.workers = 2;
  limits.waiting = 3;
  GuardedServer server(limits);
  server.Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread listening([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  const std::string head = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
  std::vector<int> held;
  for (int i = 0; i < 9; ++i) {
    const int fd = connect_raw(port);
    ASSERT_GE(fd, 0);
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    held.push_back(fd);
  }
  // What each connection got within a bound: "503", "" (nothing yet) or what else came.
  const auto answer_of = [](int fd, std::chrono::milliseconds within) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(within.count())) <= 0) return std::string();
    char start[13] = {};
    const ssize_t n = ::recv(fd, start, sizeof start - 1, 0);
    if (n <= 0) return std::string("closed");
    return std::string(start).starts_with("HTTP/1.1 503") ? std::string("503") : std::string(start);
  };
  std::vector<std::string> answers;
  for (std::size_t i = 5; i < held.size(); ++i) answers.push_back(answer_of(held[i], std::chrono::seconds(10)));
  EXPECT_EQ(answers, std::vector<std::string>(4, "503"));
  answers.clear();
  for (std::size_t i = 0; i < 5; ++i)
    answers.push_back(answer_of(held[i], std::chrono::milliseconds(i == 0 ? 300 : 0)));
  EXPECT_EQ(answers, std::vector<std::string>(5, "")) << "served and waiting connections are kept";

  // The workers see the held ones end a moment later: until then a client is still told to
  // come back, as its Retry-After says.
  for (int fd : held) close(fd);
  httplib::Client cli("127.0.0.1", port);
  cli.set_read_timeout(30, 0);
  auto res = cli.Get("/ping");
  for (int tries = 0; res && res->status == 503 && tries < 100; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    res = cli.Get("/ping");
  }
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
  server.stop();
  listening.join();
}

}  // namespace
}  // namespace kiosk::config_service
