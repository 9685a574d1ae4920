// What the WebView2 window does when one of the web view's processes fails, by kind: the
// page's own process ending or hanging reloads the page, the browser process ending needs a
// new environment, the helpers' failures are only logged; the give-up rule is CrashPolicy's.
#pragma once
#include <string>
#include <string_view>

#include "host/crash_policy.h"

namespace kiosk::host {

enum class ProcessFailure {
  BrowserExited,       // takes the environment and every web view with it
  RenderExited,        // the page's process
  RenderUnresponsive,  // the page's process hangs; reported again and again while it does
  FrameRenderExited,   // a frame's own process (the page has no frames)
  GpuExited,           // restarted by the browser itself
  UtilityExited,       // audio, network, ...: restarted by the browser itself
  OtherExited,
};

enum class AfterFailure {
  Nothing,         // a repeated report of a hang already dealt with
  Log,             // the page goes on
  Reload,          // load the page again
  NewEnvironment,  // once the old browser has released the data folder, start again
  GiveUp,          // the window says the page stopped, and offers to quit
};

struct FailureResponse {
  AfterFailure after;
  std::string log;  // the error line to write; empty with Nothing
};

class ProcessFailureRules {
 public:
  explicit ProcessFailureRules(CrashPolicy::Clock now = std::chrono::steady_clock::now) : policy_(std::move(now)) {}

  FailureResponse on_failure(ProcessFailure kind);

  // A document finished loading: the page answers again, so a later hang is a new one.
  void document_loaded() { hang_counted_ = false; }

 private:
  CrashPolicy policy_;
  bool hang_counted_ = false;
};

}  // namespace kiosk::host
