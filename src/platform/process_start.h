// Starting an outside program that the program never waits for (the ticket's printing).
// Behind a seam so command tests can record what would have been started.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace kiosk::platform {

struct StartResult {
  long process_id = 0;  // the started program's identifier; 0 when the system gave none
  std::string error;    // set when the program could not be started
  bool started() const { return error.empty(); }
};

// Starts `program`, found through the system's usual search for programs, with `args` as its
// arguments, each passed as exactly one argument (no shell). The program inherits the current
// folder, the environment and the standard streams, runs on after the call answers, and leaves
// nothing behind to be waited for.
StartResult start_detached(const std::string& program, const std::vector<std::string>& args);

using ProcessStarter = std::function<StartResult(const std::string& program, const std::vector<std::string>& args)>;

}  // namespace kiosk::platform
