// Running an outside program that answers at once (CUPS `lp`): its standard input fed, its
// messages read, and never waited for longer than a bound.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace kiosk::platform {

struct Finished {
  bool in_time = true;  // false: still running at the bound, so it was stopped
  int exit_status = 0;  // the program's status; -1 when a signal ended it or it was stopped
  std::string errors;   // its standard error
  std::string output;   // its standard output
};

struct ProgramCall {
  std::string program;                   // found through the system's usual search for programs
  std::vector<std::string> args;         // each passed as one argument (no shell)
  std::vector<std::string> environment;  // "NAME=value", set over the inherited environment
  std::string input;                     // written to its standard input, which is then closed
};

// At most this much of each stream is kept; the rest is read and dropped.
inline constexpr std::size_t kMaxProgramText = 64 * 1024;

// Starts the program in the current folder, feeds it its input, reads its standard output and
// error, and waits until it ends or `limit` has passed, when it is killed. An error only when it
// could not be started.
Result<Finished> run_bounded(const ProgramCall& call, std::chrono::milliseconds limit);

using ProgramRunner = std::function<Result<Finished>(const ProgramCall& call)>;

}  // namespace kiosk::platform
