// Starting an outside program that the program never waits for (the ticket's printing on
// Windows). Behind a seam so command tests can record what would have been started.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace kiosk::platform {

// Starts `program` (a full path, or a name found through the system's usual search for
// programs), with `args` as its arguments, each passed as exactly one argument (no shell), in
// `folder` (empty: the current folder). The program inherits the environment and the standard
// streams, runs on after the call answers, and leaves nothing behind to be waited for. Answers
// the started program's identifier (0 when the system gave none), or why it could not be started.
Result<long> start_detached(const std::string& program, const std::vector<std::string>& args,
                            const std::string& folder = {});

using ProcessStarter = std::function<Result<long>(const std::string& program, const std::vector<std::string>& args,
                                                  const std::string& folder)>;

}  // namespace kiosk::platform
