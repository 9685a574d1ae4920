#include "main/command_table.h"

namespace kiosk {

host::CommandTable make_command_table(const images::ImageCommands& images, const platform::Paths& paths,
                                      std::function<void()> quit) {
  (void)paths;
  using host::ArgType;
  host::CommandTable table = images.commands();
  table.push_back({"test_ticket", {{"data", ArgType::TextList}},
                   [](const host::Args&) { return host::Outcome::failure("Impression de test indisponible"); }});
  table.push_back({"test_tpe",
                   {{"urlNepting", ArgType::Text}, {"merchantCode", ArgType::Text}, {"ipTpe", ArgType::Text}},
                   [](const host::Args&) { return host::Outcome::failure("Test du TPE indisponible"); }});
  table.push_back({"quit", {},
                   [quit = std::move(quit)](const host::Args&) {
                     quit();
                     return host::Outcome::null();
                   },
                   false});
  return table;
}

}  // namespace kiosk
