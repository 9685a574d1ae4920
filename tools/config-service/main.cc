// kiosk-config-service: the reference configuration service the administration page talks to.
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <systemd/sd-daemon.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include "command_line.h"
#include "data_owner.h"
#include "guarded_server.h"
#include "http_service.h"
#include "passwords.h"
#include "record_commands.h"
#include "seed_file.h"
#include "store.h"
#include "terminal_text.h"

namespace cs = kiosk::config_service;

namespace {

int fail(const std::string& message) {
  std::cerr << "kiosk-config-service: " << cs::terminal_text(message) << std::endl;
  return 1;
}

int fail(const cs::Problem& problem) { return cs::print_problem(std::cerr, problem); }

// Only SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which would let a second
// service share the port silently instead of failing.
void plain_socket_options(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

int run(int argc, char** argv) {
  const auto parsed = cs::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed) {
    std::cerr << "kiosk-config-service: " << cs::terminal_text(parsed.error().text) << "\n" << cs::usage_text();
    return 2;
  }
  const auto& options = *parsed;
  if (options.help) {
    std::cout << cs::usage_text();
    return 0;
  }
  if (options.version_only) {
    std::cout << "kiosk-config-service " << KIOSK_VERSION << "\n";
    return 0;
  }

  umask(077);  // the data folder holds the password hash
  const auto data_dir = options.data_dir.empty() ? cs::default_data_dir() : options.data_dir;
  if (data_dir.empty()) return fail("no data folder: set HOME or XDG_DATA_HOME, or give --data");
  if (options.command != cs::Command::kServe) return cs::run_record_command(options, data_dir, std::cout, std::cerr);
  if (auto owner = cs::act_as_owner_of(data_dir); !owner) return fail(owner.error());
  std::error_code error;
  std::filesystem::create_directories(data_dir, error);
  if (error) return fail("cannot create " + data_dir.string() + ": " + error.message());
  if (!cs::init_password_hashing()) return fail("libsodium failed to start");

  signal(SIGPIPE, SIG_IGN);
  // Blocked before any thread starts, so only the waiting thread below receives them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  {
    auto opened = cs::Store::open(data_dir / "config-service.sqlite3");
    if (!opened) return fail(opened.error());
    cs::Store& store = **opened;
    if (auto seeded = cs::store_seed_if_needed(store, options.seed_file, options.reseed); !seeded)
      return fail(seeded.error());

    cs::GuardedServer server;
    server.set_socket_options(plain_socket_options);
    int port = options.port;
    // Started by its socket unit, the service serves the socket systemd holds for it, so the
    // port is never free for another program while the service restarts.
    const int handed = sd_listen_fds(1);
    if (handed < 0) return fail(std::string("cannot take the sockets systemd hands over: ") + std::strerror(-handed));
    if (handed > 1) return fail("systemd handed over " + std::to_string(handed) + " sockets; the service serves one");
    if (handed == 1) {
      const int sock = SD_LISTEN_FDS_START;
      port = sd_is_socket_inet(sock, AF_INET, SOCK_STREAM, 1, 0) > 0 ? server.adopt_listening_socket(sock) : -1;
      if (port < 0) return fail("the socket systemd handed over is not a TCP socket listening on 127.0.0.1");
    } else if (port == 0) {
      port = server.bind_to_any_port("127.0.0.1");
      if (port < 0) return fail("cannot listen on any port of 127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
      return fail("cannot listen on 127.0.0.1:" + std::to_string(port) + " (is the port already in use?)");
    }

    cs::ServiceSettings settings{port, cs::default_allowed_origins(), data_dir};
    settings.allowed_origins.insert(settings.allowed_origins.end(), options.extra_origins.begin(),
                                    options.extra_origins.end());
    cs::install_service(server, store, std::move(settings));

    std::thread stopper([&server, stop_signals] {
      int signal_number = 0;
      sigwait(&stop_signals, &signal_number);
      // stop() does nothing until the accept loop runs, and a signal may come just before it.
      while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      server.stop_listening();
    });
    stopper.detach();

    std::cout << "listening on http://127.0.0.1:" << port << std::endl;
    server.listen_after_bind();
    return 0;
  }
}

}  // namespace

// No failure of the system (a folder that cannot be read, a file that vanished) escapes as an
// exception: each ends as a message and status 1.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("unknown failure");
  }
}
