#include "host/dispatcher.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>

#include "json_input/json_nesting.h"
#include "platform/error_log.h"

namespace kiosk::host {
namespace {

using nlohmann::json;

// Booleans and numbers show their value, as in number `3`; strings, arrays and objects show only
// their kind, so the text stays short however large the argument is.
std::string kind_of(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "boolean `" + value.dump() + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "number `" + value.dump() + "`";
    case json::value_t::string: return "string";
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
  }
}

std::string mismatch(const json& value, const char* expected) {
  return "invalid type: " + kind_of(value) + ", expected " + expected;
}

// Reads the id of a page function: an unsigned 32-bit integer.
std::optional<uint32_t> function_id(const json& value) {
  if (value.is_number_unsigned() && value.get<uint64_t>() <= UINT32_MAX) return value.get<uint32_t>();
  // An unsigned value that failed above is tested again here, since is_number_integer holds for it
  // too. It fails again: 4294967296 is over the limit, and values beyond the int64_t range turn
  // negative.
  if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= UINT32_MAX)
    return static_cast<uint32_t>(value.get<int64_t>());
  if (value.is_number_float()) {
    double number = value.get<double>();
    // The range is tested first because converting a double outside it to uint32_t is undefined.
    // 3.0 passes as 3; 1.5 truncates to 1, differs and is refused.
    if (number >= 0 && number <= UINT32_MAX && number == static_cast<double>(static_cast<uint32_t>(number)))
      return static_cast<uint32_t>(number);
  }
  return std::nullopt;
}

// Decodes one argument; on a mismatch answers the decoder's detail.
std::optional<std::string> decode(const json& member, ArgType type, Args::Value& out) {
  if (type == ArgType::Text) {
    if (!member.is_string()) return mismatch(member, "a string");
    out = member.get<std::string>();
    return std::nullopt;
  }
  if (!member.is_array()) return mismatch(member, "a sequence");
  std::vector<std::string> texts;
  texts.reserve(member.size());
  for (const json& element : member) {
    // The detail describes the bad element, not the list: ["a", 3] reports number `3`. `out` is
    // written only after every element has passed.
    if (!element.is_string()) return mismatch(element, "a string");
    texts.push_back(element.get<std::string>());
  }
  out = std::move(texts);
  return std::nullopt;
}

// What an exception says, for a log line and a failure text.
std::string exception_text(std::exception_ptr thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const std::bad_alloc&) {
    return "not enough memory";
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown exception";
  }
}

// Runs the command; whatever it throws (memory exhausted by a hostile list, a library's own
// exception) becomes this call's failure, logged, and the program goes on with the next call.
Outcome run_guarded(const Call& call) {
  try {
    return call.command->run(call.args);
  } catch (...) {
    std::string text =
        "command " + std::string(call.command->name) + " failed: " + exception_text(std::current_exception());
    platform::log_error(text);
    return Outcome::failure(text);
  }
}

}  // namespace

std::variant<Call, Reply> Dispatcher::prepare(std::string_view message) const {
  // Reading a message allocates as much as it holds: running out of memory there loses only it.
  try {
    return read_call(message);
  } catch (...) {
    return Unreadable{"command call: " + exception_text(std::current_exception())};
  }
}

std::variant<Call, Reply> Dispatcher::read_call(std::string_view message) const {
  if (auto deep = kiosk::json_input::find_excess_nesting(message)) {
    std::string where = deep->key.empty() ? "" : " in `" + deep->key + "`";
    return Unreadable{"command call: nested deeper than " + std::to_string(kiosk::json_input::kMaxNesting) + " levels" +
                      where};
  }
  json call;
  try {
    call = json::parse(message);
  } catch (const json::exception& error) {
    return Unreadable{error.what()};
  }
  if (!call.is_object()) return Unreadable{"command call: " + mismatch(call, "a map")};
  auto cmd = call.find("cmd");
  auto callback = call.find("callback");
  auto error = call.find("error");
  if (cmd == call.end() || !cmd->is_string()) return Unreadable{"command call: missing or invalid `cmd`"};
  std::optional<uint32_t> success_id = callback == call.end() ? std::nullopt : function_id(*callback);
  std::optional<uint32_t> failure_id = error == call.end() ? std::nullopt : function_id(*error);
  if (!success_id) return Unreadable{"command call: missing or invalid `callback`"};
  if (!failure_id) return Unreadable{"command call: missing or invalid `error`"};

  const std::string& name = cmd->get_ref<const std::string&>();
  auto command = std::find_if(table_.begin(), table_.end(), [&](const Command& entry) { return entry.name == name; });
  if (command == table_.end()) return Answer{*failure_id, Outcome::failure("command " + name + " not found").json()};

  Args::Values values;
  for (const ArgSpec& spec : command->args) {
    std::string key(spec.key);
    std::string prefix = "invalid args `" + key + "` for command `" + std::string(command->name) + "`: ";
    auto member = call.find(key);
    if (member == call.end())
      return Answer{*failure_id, Outcome::failure(prefix + "command " + name + " missing required key " + key).json()};
    if (auto detail = decode(*member, spec.type, values[key]))
      return Answer{*failure_id, Outcome::failure(prefix + *detail).json()};
  }

  return Call{&*command, Args(std::move(values)), *success_id, *failure_id};
}

Reply Dispatcher::run(const Call& call) {
  Outcome outcome = run_guarded(call);
  if (!call.command->answers) return Silence{};
  return Answer{outcome.ok() ? call.success_id : call.failure_id, std::move(outcome.json())};
}

Reply Dispatcher::dispatch(std::string_view message) const {
  std::variant<Call, Reply> prepared = prepare(message);
  if (auto* call = std::get_if<Call>(&prepared)) return run(*call);
  return std::get<Reply>(std::move(prepared));
}

}  // namespace kiosk::host
