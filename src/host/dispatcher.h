// Turns one message posted by the page into one answer, following the command table.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "host/command.h"

namespace kiosk::host {

// Deliver `json` to the page function named "_" + function_id.
struct Answer {
  uint32_t function_id;
  std::string json;
};

// The message could not be read as a command call: show `error` on the page's console.
struct Unreadable {
  std::string error;
};

// Nothing to send (the command ended the program, or was asked never to answer).
struct Silence {};

using Reply = std::variant<Answer, Unreadable, Silence>;

class Dispatcher {
 public:
  explicit Dispatcher(CommandTable table) : table_(std::move(table)) {}
  Reply dispatch(std::string_view message) const;

 private:
  CommandTable table_;
};

}  // namespace kiosk::host
