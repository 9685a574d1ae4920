#include "problem.h"

#include <ostream>

#include "terminal_text.h"

namespace kiosk::config_service {

int print_problem(std::ostream& err, const Problem& problem, std::string_view where) {
  // The texts may quote a record or a file (a key, a text group's name): printed escaped.
  const auto line = [&](const std::string& text) {
    err << "kiosk-config-service: " << terminal_text(where) << terminal_text(text) << '\n';
  };
  if (!problem.detail.empty()) line(problem.detail);
  if (problem.missing.empty()) line(problem.text);
  for (const auto& text : problem.missing) line(text);
  err.flush();
  return 1;
}

}  // namespace kiosk::config_service
