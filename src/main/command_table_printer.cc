// Test tool: prints the program's command table as JSON ({"name": {"argument": "text" or
// "texts"}}), so a test holds the page's table of commands against it.
#include <iostream>

#include <nlohmann/json.hpp>

#include "main/command_table.h"

int main() {
  const kiosk::images::ImageCommands images("", [] { return std::optional<std::string>(); });
  const auto table = kiosk::make_command_table(images, kiosk::platform::Paths{}, [] {});
  nlohmann::ordered_json printed = nlohmann::ordered_json::object();
  for (const auto& command : table) {
    auto& args = printed[std::string(command.name)] = nlohmann::ordered_json::object();
    for (const auto& arg : command.args)
      args[std::string(arg.key)] = arg.type == kiosk::host::ArgType::Text ? "text" : "texts";
  }
  std::cout << printed.dump(2) << '\n';
  return 0;
}
