// The terminal connection check behind `test_tpe`: log in to the card terminal through the
// vendor library and answer the merchant label it reports, or the failure text.
#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "host/command.h"

namespace kiosk::payment {

struct TerminalCheckInput {
  std::string url_nepting;    // the vendor's web service, sent as is
  std::string merchant_code;  // sent as is
  std::string ip_tpe;         // the terminal's address, given to the library as is
};

// Waits between two polls of the terminal; tests pass one that does not sleep.
using Pause = std::function<void(std::chrono::milliseconds)>;

// Runs the whole exchange with the library at `library_path`, loaded and unloaded within
// this call. Failures are logged as "[ERROR] " + text and answered with the text.
host::Outcome run_terminal_check(const std::string& library_path, const TerminalCheckInput& input, const Pause& pause);

}  // namespace kiosk::payment
