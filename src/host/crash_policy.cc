/*
 * Keeps the recent ends of the web process in a sliding window to choose between reloading and
 * giving up, and words that choice for the log.
 */
#include "host/crash_policy.h"

namespace kiosk::host {

AfterCrash CrashPolicy::on_end() {
  const auto now = now_();
  // Added before old ends are dropped, so ends_ always has a front: the newest end has age zero
  // and stays.
  ends_.push_back(now);
  while (now - ends_.front() > kWindow) ends_.pop_front();
  return static_cast<int>(ends_.size()) >= kEndsBeforeGivingUp ? AfterCrash::GiveUp : AfterCrash::Reload;
}

std::string crash_log_text(std::string_view reason, AfterCrash after) {
  return "La page d'administration s'est arrêtée (" + std::string(reason) +
         (after == AfterCrash::GiveUp ? ") trop souvent : elle n'est plus rechargée" : ") : elle est rechargée");
}

}  // namespace kiosk::host
