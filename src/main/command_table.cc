/*
 * Joins the image, ticket and payment commands into one table and appends `quit`, the only entry
 * built here. The order is images, tickets, payment, then `quit`.
 */
#include "main/command_table.h"

#include "payment/payment_commands.h"
#include "ticket/ticket_commands.h"

namespace kiosk {

host::CommandTable make_command_table(const images::ImageCommands& images, const platform::Paths& paths,
                                      std::function<void()> quit) {
  host::CommandTable table = images.commands();
  for (auto& command : ticket::ticket_commands(paths)) table.push_back(std::move(command));
  for (auto& command : payment::payment_commands(paths)) table.push_back(std::move(command));
  table.push_back({.name = "quit",
                   .run =
                       [quit = std::move(quit)](const host::Args&) {
                         // The null outcome is reached only with a `quit` that returns, such as a
                         // counter in a test.
                         quit();
                         return host::Outcome::null();
                       },
                   .answers = false,
                   .runs = host::Runs::AtOnce});
  return table;
}

}  // namespace kiosk
