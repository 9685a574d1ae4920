// The main window with its web view: serves the page from the asset table under a private
// origin, carries command calls to the dispatcher and answers back. One backend per platform.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/asset_table.h"
#include "host/dispatcher.h"

namespace kiosk::host {

struct WindowSettings {
  std::string title = "Administration de la borne";
  // The page's layout size, and the window's before it goes full screen: on any other screen the
  // page is scaled to fit (see page_fit.h).
  int width = 1080;
  int height = 1920;
  bool full_screen = true;
  // Around a page scaled to fit: the page's background as 0xRRGGBB (it sets none: the web
  // view's white).
  unsigned background = 0xffffff;
  std::string icon_png;  // 16 x 16 window icon
};

struct HostOptions {
  WindowSettings window;
  AssetTable assets;
  const Dispatcher* dispatcher = nullptr;
  std::string application_id;     // names the web view's data folder
  std::string content_policy;     // Content-Security-Policy sent with every page file
  bool allow_automation = false;  // test builds only: lets WebDriver drive the window
  bool developer_tools = false;
  std::string extra_user_script;  // benches only: run at document start after the entry point
};

// Start-up failures (no display, no web view) end the program with status 101.
struct StartupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class WebHost {
 public:
  virtual ~WebHost() = default;
  // Shows the window and runs the event loop until the window closes; answers the exit status.
  int run() { return run_impl(); }

 protected:
  virtual int run_impl() = 0;
};

// The platform's backend; throws StartupError when the window or web view cannot be made.
std::unique_ptr<WebHost> make_web_host(HostOptions options);

}  // namespace kiosk::host
