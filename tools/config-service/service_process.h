// Test support: runs the real service binary as a child process on a free loopback port,
// with its standard error kept in a file the test can read.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kiosk::config_service::testing {

struct ExitResult {
  int status = -1;  // exit status, or -1 when it did not exit by itself
  std::string out;
  std::string err;
};

// The first column of the first row `sql` gives on the service's database file, opened read-only
// beside it (waiting while the service writes); empty when there is none.
std::string stored_value(const std::filesystem::path& database, const char* sql);

class ServiceProcess {
 public:
  // Starts the service and waits (bounded) for its "listening on" line; nothing on failure,
  // with what the child wrote in `failure`. A `launcher` runs it (its arguments, then the
  // service's path and `args`), as a fault injector does.
  static std::optional<ServiceProcess> start(const std::vector<std::string>& args,
                                             const std::filesystem::path& stderr_file, std::string* failure,
                                             const std::vector<std::string>& launcher = {});
  // Started as systemd's socket activation does (systemd-socket-activate listening on
  // 127.0.0.1:`port`, which hands the socket over at the first connection, made here).
  static std::optional<ServiceProcess> start_activated(int port, const std::vector<std::string>& args,
                                                       const std::filesystem::path& stderr_file, std::string* failure);
  // Runs the binary to its end (bounded), for command lines that must not start serving.
  // `stdin_file`, when given, is its standard input.
  static ExitResult run_to_exit(const std::vector<std::string>& args, const std::filesystem::path& stderr_file,
                                const std::filesystem::path& stdin_file = {});

  ServiceProcess(ServiceProcess&& other) noexcept;
  ServiceProcess& operator=(ServiceProcess&& other) noexcept;
  ~ServiceProcess();

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  void kill_hard();  // SIGKILL, no chance to tidy up
  int stop();        // SIGTERM; the exit status

 private:
  ServiceProcess(pid_t pid, int port) : pid_(pid), port_(port) {}
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace kiosk::config_service::testing
