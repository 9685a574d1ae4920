// Test tool: prints the entry point script the program installs, for the handler named by its
// argument, so node runs the very text the web view gets.
#include <iostream>

#include "host/entry_point.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: entry_point_printer HANDLER\n";
    return 2;
  }
  std::cout << kiosk::host::entry_point_script(kiosk::host::kWebKitTransport, argv[1]);
  return 0;
}
