#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "platform/process_run.h"

namespace kiosk::platform {
namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void keep(std::string& text, const char* bytes, std::size_t size) {
  text.append(bytes, std::min(size, kMaxProgramText - std::min(kMaxProgramText, text.size())));
}

}  // namespace

Result<Finished> run_bounded(const ProgramCall& call, std::chrono::milliseconds limit) {
  const std::string& input = call.input;
  std::vector<char*> argv;
  argv.reserve(call.args.size() + 2);
  argv.push_back(const_cast<char*>(call.program.c_str()));
  for (const std::string& arg : call.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  gchar** environment = g_get_environ();
  for (const std::string& setting : call.environment) {
    std::size_t equals = setting.find('=');
    if (equals == std::string::npos) continue;
    environment = g_environ_setenv(environment, setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, TRUE);
  }

  // The child is reaped here (not by GLib), by its own identifier, so no SIGCHLD handler of the
  // process (GTK's, WebKit's) is disturbed. Descriptors other than the three pipes are closed
  // in the child.
  GPid pid = 0;
  int in = -1, out = -1, err = -1;
  GError* error = nullptr;
  const bool started = g_spawn_async_with_pipes(
      nullptr, argv.data(), environment, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
      nullptr, nullptr, &pid, &in, &out, &err, &error);
  g_strfreev(environment);
  if (!started) {
    Error failed{error && error->message && *error->message ? error->message : "unknown error"};
    g_clear_error(&error);
    return failed;
  }
  for (int fd : {in, out, err}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

  // A program that ends without reading all its input would have the write raise SIGPIPE, which
  // ends a process that keeps the default action: it is held on this thread and taken back below.
  sigset_t pipe_signal, previous_mask;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous_mask);

  Finished finished;
  std::size_t written = 0;
  if (input.empty()) close_fd(in);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (in >= 0 || out >= 0 || err >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      finished.in_time = false;
      break;
    }
    pollfd fds[3] = {{in, POLLOUT, 0}, {out, POLLIN, 0}, {err, POLLIN, 0}};
    int ready = ::poll(fds, 3, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (in >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = ::write(in, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A program that stops reading early (EPIPE) has said what it had to say on its outputs.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) close_fd(in);
    }
    for (auto [index, fd, text] : {std::tuple{1, &out, &finished.output}, std::tuple{2, &err, &finished.errors}}) {
      if (*fd < 0 || !(fds[index].revents & (POLLIN | POLLERR | POLLHUP))) continue;
      char chunk[4096];
      ssize_t n = ::read(*fd, chunk, sizeof chunk);
      if (n > 0)
        keep(*text, chunk, static_cast<std::size_t>(n));
      else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        close_fd(*fd);
    }
  }
  close_fd(in);
  close_fd(out);
  close_fd(err);
  if (!was_pending) {
    const timespec now = {0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &now) > 0) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);

  int status = 0;
  pid_t ended = 0;
  if (finished.in_time) {
    // Its streams are closed: it ends now, or is stopped at the bound like one that kept them open.
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
      ::usleep(5000);
    if (ended == 0) finished.in_time = false;
  }
  if (!finished.in_time) {
    ::kill(pid, SIGKILL);
    ended = ::waitpid(pid, &status, 0);
  }
  g_spawn_close_pid(pid);
  finished.exit_status = finished.in_time && ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return finished;
}

}  // namespace kiosk::platform
