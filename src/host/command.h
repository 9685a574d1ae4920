// What a native command is: a name, its arguments in decoding order, and a function that
// runs it and answers one outcome. Command modules build on this header only.
#pragma once
#include <functional>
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

// Decoded arguments, in the order of the command's ArgSpec list.
class Args {
 public:
  using Value = std::variant<std::string, std::vector<std::string>>;
  explicit Args(std::vector<Value> values) : values_(std::move(values)) {}
  const std::string& text(size_t index) const { return std::get<std::string>(values_.at(index)); }
  const std::vector<std::string>& list(size_t index) const {
    return std::get<std::vector<std::string>>(values_.at(index));
  }

 private:
  std::vector<Value> values_;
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

struct Command {
  std::string_view name;
  std::vector<ArgSpec> args;
  std::function<Outcome(const Args&)> run;
  bool answers = true;  // false for `quit`: the program ends, nothing is sent back
};

using CommandTable = std::vector<Command>;

}  // namespace kiosk::host
