// What both web view backends say and show alike, toolkit-free: where the page starts, the name
// its messages come under, the page shown once the page has stopped too often, and the report
// of a message that is no command call.
#pragma once
#include <string>
#include <string_view>

#include "host/dispatcher.h"
#include "host/page_origin.h"

namespace kiosk::host {

// The document the window loads first, and again after a page's process ends.
inline std::string start_page() { return std::string(kPageOrigin) + "/index.html"; }

// The entry point's message channel (on WebView2 the one channel; the name goes unused there).
inline constexpr std::string_view kScriptHandlerName = "kioskadmin";

// The plain message that replaces the web view, and its one button, which ends the program.
inline constexpr std::string_view kStoppedHeadline = "La page d'administration s'est arrêtée plusieurs fois.";
inline constexpr std::string_view kStoppedAdvice = "Quittez puis relancez l'administration de la borne.";
inline constexpr std::string_view kStoppedQuit = "Quitter";

// Run by the host itself, so a message posted around the entry point is reported too.
inline std::string unreadable_report_script(const Unreadable& unreadable) {
  return "console.error(" + Outcome::text(unreadable.error).json() + ");";
}

}  // namespace kiosk::host
