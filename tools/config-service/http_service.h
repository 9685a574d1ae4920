// The four requests of the configuration protocol over HTTP, with the guards around them:
// Host check, exact-origin CORS, bodies bounded before they are read, JSON-only bodies, and
// saves only within a session a password check opened.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "request_bodies.h"

namespace httplib {
class Server;
}

namespace kiosk::config_service {

class Store;

struct ServiceSettings {
  int port = 0;                              // the port bound, which the Host header must name
  std::vector<std::string> allowed_origins;  // exact origins allowed to read the answers
  std::filesystem::path data_dir;            // where a waiting setup code is found
};

// The origin the program's page comes from, its private scheme. The page's development server
// is allowed only when its scripts ask (--allow-origin).
std::vector<std::string> default_allowed_origins();

// Installs routes and guards on `server`; `store` must outlive it.
void install_service(httplib::Server& server, Store& store, ServiceSettings settings);

}  // namespace kiosk::config_service
