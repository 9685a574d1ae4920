// Test tool: prints the entry point script the program installs, for the handler named by its
// argument (and WebView2's transport when a second argument says "webview2"), so node runs the
// very text the web view gets.
#include <iostream>
#include <string_view>

#include "host/entry_point.h"

int main(int argc, char** argv) {
  const bool webview2 = argc == 3 && std::string_view(argv[2]) == "webview2";
  if (argc != 2 && !webview2) {
    std::cerr << "usage: entry_point_printer HANDLER [webview2]\n";
    return 2;
  }
  const auto& transport = webview2 ? kiosk::host::kWebView2Transport : kiosk::host::kWebKitTransport;
  std::cout << kiosk::host::entry_point_script(transport, argv[1]);
  return 0;
}
