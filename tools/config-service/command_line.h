// The service's command-line options and where its data and seed are found by default.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "problem.h"

namespace kiosk::config_service {

// Serving, or one of the actions on the stored record that run and exit.
enum class Command { kServe, kHistory, kRestore, kExport, kImport, kResetPassword, kSetupCode };

struct Options {
  int port = 8811;  // 0: any free port (the line printed when ready names it)
  std::filesystem::path data_dir;
  std::filesystem::path seed_file;  // empty: the default seed
  bool reseed = false;
  std::vector<std::string> extra_origins;
  bool help = false;
  bool version_only = false;  // --version
  Command command = Command::kServe;
  std::int64_t version = 0;    // --restore
  std::filesystem::path file;  // --export, --import; "-": standard output or input
};

// Options, or a problem whose text explains what is wrong with the command line.
Result<Options> parse_command_line(const std::vector<std::string>& args);

std::string usage_text();

// $XDG_DATA_HOME/kioskadmin/config-service, else ~/.local/share/kioskadmin/config-service;
// empty when neither variable gives an absolute folder.
std::filesystem::path default_data_dir();

// seed.json beside the executable, else the repository's copy named at build time.
std::filesystem::path default_seed_file();

}  // namespace kiosk::config_service
