#include "guarded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kiosk::config_service {
namespace {

using Clock = std::chrono::steady_clock;

// The connection the calling worker serves asks to end after its answer.
thread_local bool* close_requested = nullptr;

// A socket stream whose every wait ends at one deadline, re-armed per request and per answer.
// The library's own stream restarts its timeout at every byte, so a client sending one byte a
// second could hold a worker for ever.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, std::chrono::milliseconds limit, std::size_t budget)
      : sock_(sock), limit_(limit), budget_(budget) {}

  void start_request() {
    deadline_ = Clock::now() + limit_;
    answering_ = false;
    taken_ = 0;
  }

  // Waits for the first byte of the next request, at most `idle`.
  bool wait_for_request(std::chrono::milliseconds idle) {
    return begin_ < end_ || wait(POLLIN, std::min(deadline_, Clock::now() + idle));
  }

  bool is_readable() const override { return begin_ < end_ || wait(POLLIN, deadline_); }
  bool is_writable() const override { return wait(POLLOUT, deadline_); }

  ssize_t read(char* ptr, size_t size) override {
    if (taken_ >= budget_) return -1;
    size = std::min(size, budget_ - taken_);
    if (begin_ == end_) {
      if (!wait(POLLIN, deadline_)) return -1;
      ssize_t got;
      do {
        got = ::recv(sock_, buffer_, sizeof buffer_, 0);
      } while (got < 0 && errno == EINTR);
      if (got <= 0) return got;
      begin_ = 0;
      end_ = static_cast<std::size_t>(got);
    }
    const std::size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    taken_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!answering_) {
      // The answer gets its own time, whatever the handler took.
      answering_ = true;
      deadline_ = Clock::now() + limit_;
    }
    if (!wait(POLLOUT, deadline_)) return -1;
    ssize_t sent;
    do {
      sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  bool wait(short events, Clock::time_point until) const {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{sock_, events, 0};
      const int ready = ::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 1'000'000)));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

  template <class Query>
  void address(Query query, std::string& ip, int& port) const {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    ip.clear();
    port = 0;
    if (query(sock_, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(&storage);
      ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
      port = ntohs(in->sin_port);
    } else if (storage.ss_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&storage);
      ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
      port = ntohs(in6->sin6_port);
    }
    ip = text;
  }

  socket_t sock_;
  std::chrono::milliseconds limit_;
  Clock::time_point deadline_ = Clock::now();
  bool answering_ = false;
  std::size_t budget_;
  std::size_t taken_ = 0;  // bytes of the current request handed to the library
  char buffer_[4096];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// After an early refusal the client may still be sending its body. Closing at once with bytes
// unread makes the system reset the connection, and a reset can drop the answer before the
// client reads it: so the answer is ended first (FIN), and what still comes is thrown away for a
// short, bounded while.
void linger_before_close(socket_t sock) {
  ::shutdown(sock, SHUT_WR);
  const auto end = Clock::now() + std::chrono::seconds(2);
  std::size_t discarded = 0;
  char sink[4096];
  while (discarded < 256 * 1024) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd fd{sock, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left)) <= 0) break;
    const ssize_t got = ::recv(sock, sink, sizeof sink, 0);
    if (got <= 0) break;
    discarded += static_cast<std::size_t>(got);
  }
}

}  // namespace

GuardedServer::GuardedServer(ConnectionLimits limits) : limits_(limits) {
  const std::size_t workers = limits_.workers;
  new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
}

int GuardedServer::adopt_listening_socket(socket_t sock) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET ||
      address.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
    return -1;
  svr_sock_ = sock;
  adopted_ = true;
  // The accept loop wakes up now and then, so that stop_listening() ends it without a shutdown.
  set_idle_interval(0, 100'000);
  return ntohs(address.sin_port);
}

void GuardedServer::stop_listening() {
  if (!adopted_) return stop();
  const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
  if (sock != INVALID_SOCKET) ::close(sock);
}

void GuardedServer::close_connection_after_answer() {
  if (close_requested != nullptr) *close_requested = true;
}

// The library's connection loop, with the stream above in place of its own.
bool GuardedServer::process_and_close_socket(socket_t sock) {
  DeadlineStream stream(sock, limits_.request_time, limits_.request_bytes);
  bool served = true;
  bool close_asked = false;
  close_requested = &close_asked;
  for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
    stream.start_request();
    if (!stream.wait_for_request(limits_.idle_time)) break;
    bool closed = false;
    served = process_request(stream, left == 1, closed, nullptr);
    if (!served || closed || close_asked) break;
  }
  close_requested = nullptr;
  if (close_asked) linger_before_close(sock);
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace kiosk::config_service
