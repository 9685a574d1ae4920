// What a native command is: a name, its arguments, a function that runs it and answers one
// outcome, and where it runs. Command modules build on this header only.
#pragma once
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kiosk::host {

enum class ArgType { Text, TextList };

struct ArgSpec {
  std::string_view key;
  ArgType type;
};

// Decoded arguments, read by their keys. The dispatcher hands a command every key of its
// ArgSpec list with the declared type, so reading one of those never fails.
class Args {
 public:
  using Value = std::variant<std::string, std::vector<std::string>>;
  using Values = std::map<std::string, Value, std::less<>>;
  Args() = default;
  explicit Args(Values values) : values_(std::move(values)) {}
  const std::string& text(std::string_view key) const { return std::get<std::string>(at(key)); }
  const std::vector<std::string>& list(std::string_view key) const {
    return std::get<std::vector<std::string>>(at(key));
  }

 private:
  const Value& at(std::string_view key) const {
    auto found = values_.find(key);
    if (found == values_.end()) throw std::out_of_range("no argument " + std::string(key));
    return found->second;
  }
  Values values_;
};

// A command's answer: the result or the error text, already encoded as JSON text.
class Outcome {
 public:
  static Outcome text(std::string_view value);
  static Outcome text_list(const std::vector<std::string>& values);
  static Outcome null();
  // `json` must already be valid JSON (used for large answers written directly).
  static Outcome encoded(std::string json) { return Outcome(true, std::move(json)); }
  static Outcome failure(std::string_view error_text);

  bool ok() const { return ok_; }
  const std::string& json() const { return json_; }
  std::string& json() { return json_; }

 private:
  Outcome(bool ok, std::string json) : ok_(ok), json_(std::move(json)) {}
  bool ok_;
  std::string json_;
};

// Where a command runs. Every command waits for the ones that arrived before it, except `quit`.
enum class Runs {
  UiThread,  // quick, or needs the UI thread (the file dialog)
  Worker,    // can block (files, printing, the terminal): off the UI thread, so the window answers
  AtOnce,    // on arrival, ahead of the queue (`quit`)
};

struct Command {
  std::string_view name;
  std::vector<ArgSpec> args = {};
  std::function<Outcome(const Args&)> run;
  bool answers = true;  // false for `quit`: the program ends, nothing is sent back
  Runs runs = Runs::UiThread;
  // For a Worker command, the calls with nothing to wait for (no file to read): they run in their
  // turn on the UI thread, which spares the call two thread switches.
  std::function<bool(const Args&)> cannot_block = nullptr;
};

using CommandTable = std::vector<Command>;

}  // namespace kiosk::host
