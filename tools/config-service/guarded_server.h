// The HTTP server with the limits that keep slow, stalled or flooding clients from holding the
// service: every request must arrive whole, and every answer leave, within a time limit; its
// header block is bounded before the library stores it; each connection gets its own worker up
// to a cap far above what the page opens, and only so many more wait for one.
#pragma once
#include <httplib.h>

#include <chrono>
#include <cstddef>

namespace kiosk::config_service {

struct ConnectionLimits {
  // From the start of the wait for a request to its last byte (headers and body), and from the
  // first byte of an answer to its last. A byte-by-byte sender is cut off after this.
  std::chrono::milliseconds request_time{10'000};
  // How long an open connection may sit idle before its next request.
  std::chrono::milliseconds idle_time{5'000};
  // Connections served at once; further ones wait for a free worker, up to `waiting` of them,
  // and past that are answered 503 at once and closed.
  std::size_t workers = 64;
  std::size_t waiting = 64;
  // The header block (request line and header fields): past either bound the connection is cut
  // before the library has stored more. The library keeps each field in a map node, some
  // hundred bytes for a field of a few bytes, so the count matters as much as the bytes.
  std::size_t header_bytes = 16 * 1024;
  std::size_t header_lines = 64;
  // Bytes one request may bring, headers and body, whatever their framing: past it the
  // connection is cut.
  std::size_t request_bytes = 1024 * 1024 + 64 * 1024;
};

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(ConnectionLimits limits = {});

  // Called from a handler: the connection it serves ends after this answer, so nothing more
  // the client sends is read (an unread body would otherwise be taken for the next request).
  static void close_connection_after_answer();

  // Serves on a socket already listening (handed over by systemd) instead of binding one; its
  // port, or -1 when it is not a TCP socket listening on 127.0.0.1.
  int adopt_listening_socket(socket_t sock);

  // Ends the accept loop. A socket systemd handed over is closed here but never shut down: it
  // is systemd's, which goes on listening on it (and starts the service again on a request).
  void stop_listening();

 private:
  bool process_and_close_socket(socket_t sock) override;

  ConnectionLimits limits_;
  bool adopted_ = false;
};

}  // namespace kiosk::config_service
