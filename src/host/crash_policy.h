// What the window does when the page's web process ends: load the page again, unless it has
// ended three times within a minute, when it is not coming back and the window says so.
#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace kiosk::host {

enum class AfterCrash { Reload, GiveUp };

class CrashPolicy {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr int kEndsBeforeGivingUp = 3;
  static constexpr std::chrono::seconds kWindow{60};

  explicit CrashPolicy(Clock now = std::chrono::steady_clock::now) : now_(std::move(now)) {}

  // Notes one end of the web process, now, and says what follows.
  AfterCrash on_end();

 private:
  Clock now_;
  std::deque<std::chrono::steady_clock::time_point> ends_;  // within the window
};

// The log text for one end: `reason` says why the process ended.
std::string crash_log_text(std::string_view reason, AfterCrash after);

}  // namespace kiosk::host
