// The Windows backend's seam: the WebView2 loader's entry points. The program passes the
// loader's own; tests pass a fake environment of theirs implementing the SDK's interfaces.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "WebView2.h"
#include "host/web_host.h"

namespace kiosk::host {

struct WebView2Loader {
  // GetAvailableCoreWebView2BrowserVersionString: fails when no runtime is installed.
  HRESULT (*available_version)(PCWSTR browser_folder, LPWSTR* version);
  // CreateCoreWebView2EnvironmentWithOptions.
  HRESULT(*create_environment)
  (PCWSTR browser_folder, PCWSTR data_folder, ICoreWebView2EnvironmentOptions* options,
   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* created);
  std::wstring data_folder;  // empty: %LOCALAPPDATA%\ + the application identifier
};

// Throws StartupError when there is no runtime or the window cannot be made; a failure of the
// web view's creation later ends run() with StartupError too.
std::unique_ptr<WebHost> make_webview2_host(HostOptions options, WebView2Loader loader);

// The window's class name (tests find the window by it).
inline constexpr wchar_t kWindowClass[] = L"kioskadmin.main";

// "the description (HRESULT 0x8007xxxx)" for a failed call.
std::string hresult_text(HRESULT status);

}  // namespace kiosk::host
