/*
 * Writes a problem as prefixed lines, flushes the stream and returns 1.
 */
#include "problem.h"

#include <ostream>

namespace kiosk::config_service {

int print_problem(std::ostream& err, const Problem& problem, std::string_view where) {
  const auto line = [&](const std::string& text) { err << "kiosk-config-service: " << where << text << '\n'; };
  if (!problem.detail.empty()) line(problem.detail);
  // With missing keys `text` is skipped, since it repeats the first of them.
  if (problem.missing.empty()) line(problem.text);
  for (const auto& text : problem.missing) line(text);
  err.flush();
  return 1;
}

}  // namespace kiosk::config_service
