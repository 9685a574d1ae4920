// The four requests of the configuration protocol over HTTP, with the guards around them:
// Host check, exact-origin CORS, JSON-only bodies and a body size cap.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace kiosk::config_service {

class Store;

inline constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

struct ServiceSettings {
  int port = 0;                              // the port bound, which the Host header must name
  std::vector<std::string> allowed_origins;  // exact origins allowed to read the answers
};

// The origins the program's page comes from: its private scheme, and the page's dev server.
std::vector<std::string> default_allowed_origins();

// Installs routes and guards on `server`; `store` must outlive it.
void install_service(httplib::Server& server, Store& store, ServiceSettings settings);

}  // namespace kiosk::config_service
