// The program's WebView2 backend: the loader's own entry points (WebView2Loader.dll, shipped
// beside the executable), the data folder under %LOCALAPPDATA%.
#include "host/web_host_webview2.h"

namespace kiosk::host {

std::unique_ptr<WebHost> make_web_host(HostOptions options) {
  return make_webview2_host(std::move(options), {&GetAvailableCoreWebView2BrowserVersionString,
                                                 &CreateCoreWebView2EnvironmentWithOptions, L""});
}

}  // namespace kiosk::host
