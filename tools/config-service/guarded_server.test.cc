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

TEST_F(ConfigServiceTest, ConnectionsPastTheWaitingLineAreTurnedAway) {
  // Every worker held and the line full (64 + 64): the connections past them are answered 503
  // at once, and the others once the held ones end. Which ones are turned away depends on the
  // order the kernel hands them over and on the held ones' read timeouts on a loaded machine, so
  // the test opens twice as many and counts the refusals.
  const std::string head = "GET /configuration HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) + "\r\nX-Slow: ";
  constexpr int kServedOrWaiting = 64 + 64;
  std::vector<int> held;
  for (int i = 0; i < 2 * kServedOrWaiting; ++i) {
    const int fd = connect_raw(port());
    ASSERT_GE(fd, 0);
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    held.push_back(fd);
  }
  int turned_away = 0;
  std::vector<bool> answered(held.size(), false);
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
       turned_away < kServedOrWaiting / 2 && std::chrono::steady_clock::now() < end;) {
    std::vector<pollfd> waiting;
    for (std::size_t i = 0; i < held.size(); ++i)
      if (!answered[i]) waiting.push_back({held[i], POLLIN, 0});
    if (::poll(waiting.data(), waiting.size(), 100) <= 0) continue;
    for (const pollfd& p : waiting) {
      if (!(p.revents & (POLLIN | POLLHUP))) continue;
      answered[std::find(held.begin(), held.end(), p.fd) - held.begin()] = true;
      char start[16] = {};
      if (::recv(p.fd, start, sizeof start - 1, MSG_DONTWAIT) > 0 && std::string(start).starts_with("HTTP/1.1 503"))
        ++turned_away;
    }
  }
  EXPECT_GE(turned_away, kServedOrWaiting / 2) << "of " << held.size() << " connections held at once";
  for (int fd : held) close(fd);
  httplib::Client cli("127.0.0.1", port());
  cli.set_read_timeout(30, 0);
  auto res = cli.Get("/configuration");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
}

}  // namespace
}  // namespace kiosk::config_service
