// kioskadmin: the kiosk's administration window.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "host/dispatcher.h"
#include "host/web_host.h"
#include "main/command_table.h"
#include "platform/dynamic_library.h"
#include "platform/file_dialog.h"
#include "platform/paths.h"

namespace kiosk::host {
// `extern` is required: a namespace-scope const is otherwise private to its own source file and
// would not link with the tables defined elsewhere.
extern const AssetTable kPageAssets;
extern const AssetTable kWindowIcon;
}  // namespace kiosk::host

namespace {

constexpr char kApplicationId[] = "org.kioskadmin.Administration";

std::string content_policy() {
  // Starting from a std::string makes each `+` append text. Scripts get no directive of their own,
  // so they fall back to default-src 'self'; requests may also go to the configured service.
  return std::string("default-src 'self'; connect-src 'self' ") + KIOSK_CONFIG_SERVICE_URL +
         "; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self' data:;"
         " frame-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'";
}

// Ends the process at once: a command still running on the worker (a terminal test waiting
// in the vendor library) is neither waited for nor torn down under its feet.
[[noreturn]] void end_now(int status) {
  // _Exit runs no destructors or atexit handlers and need not flush streams, so error text is
  // pushed out first.
  std::fflush(stderr);
  std::_Exit(status);
}

[[noreturn]] void quit_now() { end_now(0); }

}  // namespace

int main() {
  try {
    // Stays ahead of everything that could load a library, since the restriction affects only
    // later loads.
    kiosk::platform::restrict_library_search();
    kiosk::platform::Paths paths = kiosk::platform::default_paths();
    kiosk::images::ImageCommands images(paths.image_folder, kiosk::platform::open_image_dialog);
    // The table refers to `images`, so `images` is declared first and outlives the dispatcher.
    kiosk::host::Dispatcher dispatcher(kiosk::make_command_table(images, paths, quit_now));

    kiosk::host::HostOptions options;
    options.assets = kiosk::host::kPageAssets;
    options.window.icon_png = kiosk::host::serve_asset(kiosk::host::kWindowIcon, "/kioskadmin-16.png").bytes;
    options.dispatcher = &dispatcher;
    options.application_id = kApplicationId;
    options.content_policy = content_policy();
#ifdef KIOSK_TEST_BUILD
    options.allow_automation = true;
    options.developer_tools = true;
#endif
    std::unique_ptr<kiosk::host::WebHost> host = kiosk::host::make_web_host(std::move(options));
    // end_now never returns, so host, dispatcher and images are not destroyed on this path; after
    // an exception they are, in reverse order.
    end_now(host->run());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "error while running the kioskadmin application: %s\n", error.what());
    return 101;
  }
}
