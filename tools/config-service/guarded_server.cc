#include "guarded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kiosk::config_service {
namespace {

using Clock = std::chrono::steady_clock;

// The connection the calling worker serves asks to end after its answer.
thread_local bool* close_requested = nullptr;
// The connection about to be handled found every worker busy and the waiting line full.
thread_local bool turning_away = false;

// A socket stream whose every wait ends at one deadline, re-armed per request and per answer.
// The library's own stream restarts its timeout at every byte, so a client sending one byte a
// second could hold a worker for ever.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, const ConnectionLimits& limits)
      : sock_(sock), limit_(limits.request_time), budget_(limits.request_bytes), limits_(limits) {}

  void start_request() {
    deadline_ = Clock::now() + limit_;
    answering_ = false;
    taken_ = 0;
    in_head_ = true;
    head_bytes_ = 0;
    head_lines_ = 0;
    line_bytes_ = 0;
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
    if (in_head_ && !head_within_bounds(buffer_ + begin_, n)) return -1;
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
  // Follows the header block up to its blank line, as its bytes are handed to the library:
  // false once it is longer, or has more lines, than allowed.
  bool head_within_bounds(const char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n && in_head_; ++i) {
      if (++head_bytes_ > limits_.header_bytes) return false;
      if (bytes[i] == '\r') continue;
      if (bytes[i] != '\n') {
        ++line_bytes_;
        continue;
      }
      // A blank line ends the block once the request line has come.
      if (line_bytes_ == 0 && head_lines_ > 0) in_head_ = false;
      if (line_bytes_ > 0 && ++head_lines_ > limits_.header_lines) return false;
      line_bytes_ = 0;
    }
    return true;
  }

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
  const ConnectionLimits& limits_;
  bool in_head_ = true;  // the header block of the current request has not ended yet
  std::size_t head_bytes_ = 0;
  std::size_t head_lines_ = 0;
  std::size_t line_bytes_ = 0;  // of the current line, line ends left out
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

// Runs each connection on one of a fixed number of workers, and lets only so many more wait for
// one (the library's own pool keeps every connection accepted, however many): past that, the
// connection is handled at once on the accepting thread, turned away. Served and waiting ones are
// counted together, so the bound holds exactly even while a worker is still waking up.
class BoundedPool final : public httplib::TaskQueue {
 public:
  BoundedPool(std::size_t workers, std::size_t waiting) : admitted_(workers + waiting) {
    for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
  }

  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard lock(mutex_);
      if (jobs_.size() + busy_ < admitted_) {
        jobs_.push_back(std::move(fn));
        ready_.notify_one();
        return;
      }
    }
    turning_away = true;
    fn();
    turning_away = false;
  }

  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (auto& thread : threads_) thread.join();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        fn = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
      }
      fn();
      std::lock_guard lock(mutex_);
      --busy_;
    }
  }

  const std::size_t admitted_;
  std::size_t busy_ = 0;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// A short answer written without waiting (the accepting thread must not block on a client).
void answer_busy(socket_t sock) {
  static const std::string body = "\"Service occupé : trop de connexions à la fois, réessayez dans un instant\"";
  static const std::string answer =
      "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json; charset=utf-8\r\n"
      "Retry-After: 1\r\nConnection: close\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  [[maybe_unused]] const ssize_t sent = ::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

GuardedServer::GuardedServer(ConnectionLimits limits) : limits_(limits) {
  const std::size_t workers = limits_.workers;
  const std::size_t waiting = limits_.waiting;
  new_task_queue = [workers, waiting] { return new BoundedPool(workers, waiting); };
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
  if (turning_away) {
    answer_busy(sock);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return false;
  }
  DeadlineStream stream(sock, limits_);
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
