/*
 * Hands each log line to one sink shared by the whole process, or to standard error while that
 * sink is empty; errors take the same path.
 */
#include "platform/error_log.h"

#include <cstdio>
#include <string>

namespace kiosk::platform {
namespace {
LogSink& current_sink() {
  static LogSink sink;
  return sink;
}
}  // namespace

void log_line(std::string_view line) {
  if (auto& sink = current_sink()) {
    sink(line);
    return;
  }
  // Text and line end go out in one write.
  std::string whole(line);
  whole += '\n';
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}

void log_error(std::string_view text) {
  std::string line = "[ERROR] ";
  line += text;
  log_line(line);
}

LogSink set_log_sink(LogSink sink) {
  LogSink previous = std::move(current_sink());
  current_sink() = std::move(sink);
  return previous;
}

}  // namespace kiosk::platform
