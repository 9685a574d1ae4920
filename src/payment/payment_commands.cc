/*
 * Builds the one command that runs a terminal check on the worker thread, fixing the library path
 * when the table is made and passing real sleeps for the pauses.
 */
#include "payment/payment_commands.h"

#include <thread>

#include "payment/payment_library.h"
#include "payment/terminal_check.h"

namespace kiosk::payment {

std::vector<host::Command> payment_commands(const platform::Paths& paths) {
  using host::ArgType;
  host::Command test_tpe{
      .name = "test_tpe",
      .args = {{"urlNepting", ArgType::Text}, {"merchantCode", ArgType::Text}, {"ipTpe", ArgType::Text}},
      .run =
          [library_path = payment_library_path(paths)](const host::Args& args) {
            // Filled by position from three texts, so swapping two would still compile and send
            // the wrong values.
            TerminalCheckInput input{args.text("urlNepting"), args.text("merchantCode"), args.text("ipTpe")};
            // Runs on the worker: the exchange can take 30 seconds and more.
            return run_terminal_check(library_path, input, [](auto pause) { std::this_thread::sleep_for(pause); });
          },
      .runs = host::Runs::Worker,
  };
  return {std::move(test_tpe)};
}

}  // namespace kiosk::payment
