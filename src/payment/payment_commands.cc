#include "payment/payment_commands.h"

#include <thread>

#include "payment/payment_library.h"
#include "payment/terminal_test.h"

namespace kiosk::payment {

std::vector<host::Command> payment_commands(const platform::Paths& paths) {
  using host::ArgType;
  host::Command test_tpe{
      .name = "test_tpe",
      .args = {{"urlNepting", ArgType::Text}, {"merchantCode", ArgType::Text}, {"ipTpe", ArgType::Text}},
      .run =
          [library_path = payment_library_path(paths)](const host::Args& args) {
            TerminalTestInput input{args.text(0), args.text(1), args.text(2)};
            // The command runs on the UI thread and blocks it for the whole exchange.
            return run_terminal_test(library_path, input, [](auto pause) { std::this_thread::sleep_for(pause); });
          },
  };
  return {std::move(test_tpe)};
}

}  // namespace kiosk::payment
