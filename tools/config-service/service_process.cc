/*
 * Launches the service with its standard output on a pipe and its standard error in a file, then
 * follows it through its output and exit status. The start functions spawn the child, wait for the
 * line naming its port and hand the pid to a ServiceProcess, which from then on must kill and reap
 * it. Runs meant to end by themselves keep no such object: their output is read to the end, then
 * the status is collected. Waits on a child not yet killed have a time limit, so a hung service
 * fails a test instead of blocking it.
 */
#include "service_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <utility>

extern char** environ;

namespace kiosk::config_service::testing {
namespace {

// Applies to each wait separately: run_to_exit may spend it once reading and once more waiting for
// the exit.
constexpr auto kStartLimit = std::chrono::seconds(30);

// A negative pid means nothing was started and there is nothing to close. Otherwise the caller
// must close out_fd and reap the pid.
struct Spawned {
  pid_t pid = -1;
  int out_fd = -1;
};

Spawned spawn(const std::vector<std::string>& args, const std::filesystem::path& stderr_file,
              const std::filesystem::path& stdin_file = {}, const std::vector<std::string>& launcher = {}) {
  int out[2];
  // Close-on-exec keeps both pipe ends out of other children, where a stray write end would hold
  // back the end of file. The copy made by dup2 loses the flag, so this child keeps its standard
  // output.
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // Appending means a file used for several runs gathers the output of all of them, and read_file
  // returns the whole.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (!stdin_file.empty()) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdin_file.c_str(), O_RDONLY, 0);
  std::vector<std::string> all = launcher;
  all.push_back(KIOSK_CONFIG_SERVICE_EXE);
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `all`, which must not change or go away before the
  // spawn.
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held its own write end, reading would not see the end of file after the child
  // exits and would last until the time limit.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return {};
  }
  return {pid, out[0]};
}

// Reads until `done(text)` holds, the pipe closes or the time limit passes.
template <class Done>
std::string read_until(int fd, Done done) {
  std::string text;
  // One deadline for the whole read, so output arriving in small pieces cannot extend it.
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (!done(text)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // Polling first keeps read() from blocking past the deadline.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int wait_status(pid_t pid) {
  // Waits without a time limit, so it is called only after SIGKILL. A child ended by a signal
  // gives -1.
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits for the child's end with a time limit, killing it when the limit passes.
int wait_bounded(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    usleep(20'000);
  }
  // The kill is followed by a blocking wait so that no zombie remains; the result is -1, as for
  // any child that did not exit by itself.
  kill(pid, SIGKILL);
  wait_status(pid);
  return -1;
}

// Waits (bounded) for the child's "listening on" line, after `poke` (which may open a
// connection, closed once the line came): the port it names, or 0 (the child killed).
template <class Poke>
int wait_for_listening(const Spawned& child, const std::filesystem::path& stderr_file, std::string* failure,
                       Poke poke) {
  // Must come before the read: under socket activation the service starts only once a connection
  // arrives, so its line could not appear earlier.
  const int poked = poke();
  const std::string prefix = "listening on http://127.0.0.1:";
  const std::string out =
      read_until(child.out_fd, [&](const std::string& text) { return text.find('\n') != std::string::npos; });
  close(child.out_fd);
  if (poked >= 0) close(poked);
  int port = 0;
  if (out.rfind(prefix, 0) == 0) port = std::atoi(out.c_str() + prefix.size());
  if (port <= 0) {
    kill(child.pid, SIGKILL);
    wait_status(child.pid);
    *failure = "no listening line; stdout: " + out + " stderr: " + read_file(stderr_file);
    return 0;
  }
  return port;
}

}  // namespace

// A failed open, a bad statement, no row and SQL NULL all give the same empty string. The handle
// is closed even after a failed open, since SQLite usually hands one out then too.
std::string stored_value(const std::filesystem::path& database, const char* sql) {
  sqlite3* db = nullptr;
  std::string value;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW &&
        sqlite3_column_text(query, 0) != nullptr)
      value = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return value;
}

std::optional<ServiceProcess> ServiceProcess::start_activated(int port, const std::vector<std::string>& args,
                                                              const std::filesystem::path& stderr_file,
                                                              std::string* failure) {
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const Spawned child = spawn(args, stderr_file, {}, {"systemd-socket-activate", "--listen=" + address});
  if (child.pid < 0) {
    *failure = "cannot start systemd-socket-activate";
    return std::nullopt;
  }
  const int listening = wait_for_listening(child, stderr_file, failure, [port] {
    // The first connection makes it hand the socket over; it waits in the backlog meanwhile.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Retries for about 3 seconds (300 times 10 ms) while the launcher is not yet listening, with
    // a new socket for each try. On giving up, -1 tells the caller there is no connection to
    // close.
    for (int tries = 0; tries < 300; ++tries) {
      const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return sock;
      close(sock);
      usleep(10'000);
    }
    return -1;
  });
  if (listening <= 0) return std::nullopt;
  return ServiceProcess(child.pid, listening);
}

std::optional<ServiceProcess> ServiceProcess::start(const std::vector<std::string>& args,
                                                    const std::filesystem::path& stderr_file, std::string* failure,
                                                    const std::vector<std::string>& launcher) {
  // The pid kept is that of the process spawned here, so with a launcher the later signals go to
  // that process.
  const Spawned child = spawn(args, stderr_file, {}, launcher);
  if (child.pid < 0) {
    *failure = "cannot start " KIOSK_CONFIG_SERVICE_EXE;
    return std::nullopt;
  }
  const int port = wait_for_listening(child, stderr_file, failure, [] { return -1; });
  if (port <= 0) return std::nullopt;
  return ServiceProcess(child.pid, port);
}

ExitResult ServiceProcess::run_to_exit(const std::vector<std::string>& args, const std::filesystem::path& stderr_file,
                                       const std::filesystem::path& stdin_file) {
  const Spawned child = spawn(args, stderr_file, stdin_file);
  if (child.pid < 0) return {};
  ExitResult result;
  // The condition never holds, so this reads until the child closes its output or time runs out.
  // Reading before waiting matters: a child blocked on a full pipe would never exit.
  result.out = read_until(child.out_fd, [](const std::string&) { return false; });
  close(child.out_fd);
  result.status = wait_bounded(child.pid);
  result.err = read_file(stderr_file);
  return result;
}

// The source is left with pid -1, so its destructor does not kill the child now owned here.
ServiceProcess::ServiceProcess(ServiceProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), port_(other.port_) {}

ServiceProcess& ServiceProcess::operator=(ServiceProcess&& other) noexcept {
  if (this != &other) {
    // The child held so far is ended first; overwriting its pid would leave it running with nobody
    // to reap it.
    kill_hard();
    pid_ = std::exchange(other.pid_, -1);
    port_ = other.port_;
  }
  return *this;
}

ServiceProcess::~ServiceProcess() { kill_hard(); }

void ServiceProcess::kill_hard() {
  if (pid_ < 0) return;
  kill(pid_, SIGKILL);
  wait_status(pid_);
  pid_ = -1;
}

int ServiceProcess::stop() {
  if (pid_ < 0) return -1;
  kill(pid_, SIGTERM);
  const int status = wait_bounded(pid_);
  // The child has been reaped and its pid may be reused, so it is forgotten here before the
  // destructor could signal another process.
  pid_ = -1;
  return status;
}

}  // namespace kiosk::config_service::testing
