// The program's only log: one line at a time on standard error.
// Tests swap the sink to read what a command wrote.
#pragma once
#include <functional>
#include <string_view>

namespace kiosk::platform {

// Writes `line` followed by a line end.
void log_line(std::string_view line);

// Writes "[ERROR] " followed by `text` and a line end.
void log_error(std::string_view text);

using LogSink = std::function<void(std::string_view line)>;
// Replaces the sink (an empty function restores standard error); returns the previous one.
LogSink set_log_sink(LogSink sink);

}  // namespace kiosk::platform
