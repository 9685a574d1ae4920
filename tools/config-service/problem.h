// The service's one result type: a value, or the problem that stopped it, with the HTTP status a
// request answers it with and the text it shows (French where the page shows it).
#pragma once
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace kiosk::config_service {

struct Problem {
  int status = 0;  // 0: no request involved (the command line, a file)
  std::string text;
  std::vector<std::string> missing;  // 400 only: one text per missing key (`text` is the first)
  std::string detail;                // for the log only: what the system reported
};

inline constexpr const char* kInternalFailureText = "Erreur interne du service de configuration";

template <typename T>
using Result = platform::Result<T, Problem>;

inline Problem problem(int status, std::string text) { return Problem{status, std::move(text), {}, {}}; }

// A failure of the system (the file, the memory): 500, logged with `detail`, never answered with it.
inline Problem internal_failure(std::string detail) {
  return Problem{500, kInternalFailureText, {}, std::move(detail)};
}

// Keys missing from a body: 400, answered as {"message": [...]}.
inline Problem missing_keys(std::vector<std::string> texts) {
  std::string first = texts.empty() ? std::string() : texts.front();
  return Problem{400, std::move(first), std::move(texts), {}};
}

// The one printer of a problem for a person (the command line): "kiosk-config-service: ",
// `where`, then what the system reported if anything, then the text or each missing key on its
// own line. Answers the exit status, 1.
int print_problem(std::ostream& err, const Problem& problem, std::string_view where = {});

}  // namespace kiosk::config_service
