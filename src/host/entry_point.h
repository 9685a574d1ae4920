// The command entry point installed in the page before its scripts run: the reply decoder
// (entry_point.js) over one web view's message transport (entry_point_<web view>.js).
#pragma once
#include <string>
#include <string_view>

namespace kiosk::host {

// A transport script: a function of the handler's name answering `post(text)`, which sends the
// text to the host and answers its reply or a promise of it.
struct EntryPointTransport {
  std::string_view script;
};

// WebKitGTK: a script message handler with reply.
extern const EntryPointTransport kWebKitTransport;
// WebView2: window.chrome.webview, each reply a tagged message of its own (page_calls.h).
extern const EntryPointTransport kWebView2Transport;

// The script to run at document start, talking to the host through `handler_name`.
std::string entry_point_script(const EntryPointTransport& transport, std::string_view handler_name);

}  // namespace kiosk::host
