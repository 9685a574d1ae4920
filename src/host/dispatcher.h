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

// A call read and checked, ready to run: its command (in the dispatcher's table) and arguments.
struct Call {
  const Command* command;
  Args args;
  uint32_t success_id;
  uint32_t failure_id;
};

class Dispatcher {
 public:
  explicit Dispatcher(CommandTable table) : table_(std::move(table)) {}

  // Reads one message: a call to run, or the reply it already has (unreadable, unknown
  // command, bad arguments).
  std::variant<Call, Reply> prepare(std::string_view message) const;
  // Runs a prepared call, on whichever thread its command belongs to. Never throws: what the
  // command throws is its call's failure ("command <name> failed: ..."), also logged.
  static Reply run(const Call& call);
  // Both at once, on the calling thread.
  Reply dispatch(std::string_view message) const;

 private:
  std::variant<Call, Reply> read_call(std::string_view message) const;
  CommandTable table_;
};

}  // namespace kiosk::host
