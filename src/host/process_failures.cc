/*
 * Turns one process failure into what the window should do next and the line to log. Failures of
 * the page's or browser's process go to the crash policy, whose verdict to give up outranks the
 * choice between reloading and a new environment. The other kinds bypass the policy, so they add
 * nothing towards giving up.
 */
#include "host/process_failures.h"

namespace kiosk::host {
namespace {

std::string_view reason(ProcessFailure kind) {
  switch (kind) {
    case ProcessFailure::BrowserExited: return "processus du navigateur arrêté";
    case ProcessFailure::RenderExited: return "processus de la page arrêté";
    case ProcessFailure::RenderUnresponsive: return "page bloquée";
    case ProcessFailure::FrameRenderExited: return "processus d'un cadre arrêté";
    case ProcessFailure::GpuExited: return "processus graphique arrêté";
    case ProcessFailure::UtilityExited: return "processus utilitaire arrêté";
    case ProcessFailure::OtherExited: return "processus auxiliaire arrêté";
  }
  return "raison inconnue";
}

}  // namespace

FailureResponse ProcessFailureRules::on_failure(ProcessFailure kind) {
  switch (kind) {
    // The first report of a hang falls through and is counted like an exit; hang_counted_ then
    // silences repeats until document_loaded() clears it.
    case ProcessFailure::RenderUnresponsive:
      if (hang_counted_) return {AfterFailure::Nothing, ""};
      hang_counted_ = true;
      [[fallthrough]];
    case ProcessFailure::RenderExited:
    case ProcessFailure::BrowserExited: {
      const AfterCrash after = policy_.on_end();
      AfterFailure next = after == AfterCrash::GiveUp             ? AfterFailure::GiveUp
                          : kind == ProcessFailure::BrowserExited ? AfterFailure::NewEnvironment
                                                                  : AfterFailure::Reload;
      return {next, crash_log_text(reason(kind), after)};
    }
    default:
      return {AfterFailure::Log,
              "Le web view a perdu un processus (" + std::string(reason(kind)) + ") : la page continue"};
  }
}

}  // namespace kiosk::host
