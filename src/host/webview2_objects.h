// COM objects of ours the WebView2 SDK takes (its own helpers for them need WRL): the
// environment options with the page's scheme registered, and a response body stream.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "WebView2.h"
#include "host/webview2_com.h"

namespace kiosk::host::com {

// A custom scheme as the environment must know it before it exists.
struct SchemeSettings {
  std::wstring name;
  bool treat_as_secure = true;
  bool has_authority = true;
  std::vector<std::wstring> allowed_origins;
};

// Environment options with the custom schemes; no extra browser arguments.
Ptr<ICoreWebView2EnvironmentOptions> environment_options(std::vector<SchemeSettings> schemes);

// A read-only stream over `bytes`, which it shares and never copies. Safe to read from
// another thread than the one that made it (the engine reads bodies where it likes).
Ptr<IStream> body_stream(std::shared_ptr<const std::string> bytes);

}  // namespace kiosk::host::com
