/*
 * Plays a scenario to the caller of the library and logs what the caller did. Each entry builds a
 * Record, looks up the handle and checks the connection where these matter, then takes its answer
 * from the scenario or the message and writes the record before returning. A successful init opens
 * the connection that send, receive and the field calls need, and close ends it for good. Sends
 * and receives each advance their own counter through the scripted steps, shared by all messages.
 * Refused calls are logged with a violation and use up no step.
 */
#include "terminal.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <utility>

namespace kiosk::simulator {

using nlohmann::json;

// The error answered by InitNepLib when the scenario file cannot be used.
constexpr std::int32_t kScenarioUnusable = -99;

// The address of this object is the handle the caller holds. Fields set for sending and fields
// received are kept apart, so get_field does not see what set_field stored.
struct Terminal::Message {
  std::string id;  // "m1", "m2"... in creation order
  bool freed = false;
  // Starting as an array makes a send without fields log [] instead of null.
  json set_fields = json::array();  // [name, value] pairs, in the order they were set
  Fields received;
  // Texts answered by GetNepField: kept until the message is freed (deque: stable addresses).
  std::deque<std::string> answered;
};

struct Terminal::Record {
  json line;
  explicit Record(const char* call) : line{{"call", call}} {}
  void violation(const std::string& what) { line["violation"] = what; }
};

namespace {

// Building a JSON string from a null pointer is undefined behaviour, hence the test.
json text_or_null(const char* text) { return text ? json(text) : json(nullptr); }

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

Settings settings_from_environment() {
  Settings settings;
  settings.call_log_path = env("KIOSK_TERMINAL_CALL_LOG");
  // Only the exact text "0" turns delays off; unset, empty or "false" leaves them on.
  settings.delays = env("KIOSK_TERMINAL_DELAYS") != "0";
  std::string path = env("KIOSK_TERMINAL_SCENARIO");
  try {
    if (path.empty()) {
      settings.scenario = default_scenario();
    } else {
      std::ifstream file(path, std::ios::binary);
      if (!file) throw std::runtime_error("cannot be read");
      std::stringstream text;
      text << file.rdbuf();
      settings.scenario = parse_scenario(text.str());
    }
  } catch (const std::exception& error) {
    // The failure is kept rather than thrown, so the library still loads. With no scenario stored,
    // init later answers kScenarioUnusable and the connection never opens.
    settings.scenario_error = "scenario " + path + ": " + error.what();
    std::fprintf(stderr, "terminal simulator: %s\n", settings.scenario_error.c_str());
  }
  return settings;
}

// The argument has been moved from by the time the body runs, so the body reads settings_ only.
Terminal::Terminal(Settings settings) : settings_(std::move(settings)) {
  Record record("load");
  if (!settings_.scenario_error.empty()) record.line["scenario_error"] = settings_.scenario_error;
  write(record);
}

Terminal::~Terminal() {
  Record record("unload");
  json leaked = json::array();
  for (const auto& message : messages_)
    if (!message->freed) leaked.push_back(message->id);
  if (!leaked.empty()) record.violation("messages never freed: " + leaked.dump());
  if (connected_) record.violation("connection never closed");
  write(record);
}

void Terminal::write(const Record& record) const {
  if (settings_.call_log_path.empty()) return;
  // Opened per line so every line is on disk even if the caller crashes next.
  if (std::FILE* file = std::fopen(settings_.call_log_path.c_str(), "a")) {
    // An indent of -1 keeps the record on one line. The replace handler substitutes invalid UTF-8,
    // which hex fields may contain; the default handler would throw and the line would be lost.
    std::string line = record.line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }
}

// Switching delays off skips the sleep alone; results and fields stay the same.
void Terminal::wait(const Step& step) const {
  if (settings_.delays && step.delay.count() > 0) std::this_thread::sleep_for(step.delay);
}

// Compares addresses and never dereferences the handle, so a stray pointer from the caller does no
// harm here. On null the reason is already in the record, and the caller only has to keep its
// failure result.
Terminal::Message* Terminal::find(void* handle, Record& record) {
  for (const auto& message : messages_) {
    if (message.get() != handle) continue;
    record.line["handle"] = message->id;
    if (message->freed) {
      record.violation("message used after it was freed");
      return nullptr;
    }
    return message.get();
  }
  record.line["handle"] = handle ? "unknown" : "null";
  record.violation("not a message of this library");
  return nullptr;
}

// True also guarantees that a scenario is present: connected_ is set only by a positive init
// result, and only a scenario step can give one. That is why send and receive dereference
// settings_.scenario without a test.
bool Terminal::require_connection(Record& record) {
  if (connected_) return true;
  record.violation(initialised_ ? "called after CloseNepLib" : "called before a successful InitNepLib");
  return false;
}

std::int32_t Terminal::init(const char* address) {
  Record record("InitNepLib");
  record.line["args"] = {text_or_null(address)};
  std::int32_t result;
  if (initialised_) {
    record.violation("InitNepLib called twice");
    result = -1;
  } else if (!address) {
    record.violation("null text");
    result = -1;
  } else if (!settings_.scenario) {
    record.line["scenario_error"] = settings_.scenario_error;
    result = kScenarioUnusable;
  } else {
    wait(settings_.scenario->init);
    result = settings_.scenario->init.result;
  }
  // Set even when the call failed, so there is a single attempt per load: a later InitNepLib is
  // refused, also after CloseNepLib.
  initialised_ = true;
  // Zero and negative results leave the terminal unconnected. A refused second call answers -1 and
  // so ends a connection that was open.
  connected_ = result > 0;
  record.line["result"] = result;
  write(record);
  return result;
}

void* Terminal::create_message() {
  Record record("CreateNepMessage");
  require_connection(record);  // still answered, so the caller's later calls are recorded too
  auto message = std::make_unique<Message>();
  // Freed messages stay in the list, so numbers are not reused: after m1 and m2 the next is m3,
  // even if m1 was freed.
  message->id = "m" + std::to_string(messages_.size() + 1);
  record.line["result"] = message->id;
  messages_.push_back(std::move(message));
  write(record);
  // The list may move its pointers as it grows, but the message itself stays at this address.
  return messages_.back().get();
}

std::int32_t Terminal::free_message(void* handle) {
  Record record("FreeNepMessage");
  std::int32_t result = -1;
  if (Message* message = find(handle, record)) {
    // The result is ignored on purpose: freeing outside the connection is recorded, yet still
    // carried out and answered with 1.
    require_connection(record);
    // Poisoned before release: a caller still reading an answered text sees it change.
    for (std::string& text : message->answered) text.assign(text.size(), 'X');
    message->freed = true;
    result = 1;
  }
  write(record);
  return result;
}

std::int32_t Terminal::send(void* handle) {
  Record record("SendNepMessage");
  std::int32_t result = -1;
  // The handle is checked first, and a bad one skips the connection check, so the log line keeps
  // the violation about the handle.
  if (Message* message = find(handle, record); message && require_connection(record)) {
    record.line["fields"] = message->set_fields;
    // With two scripted sends, the first two accepted calls take sends[0] and sends[1], and the
    // third and later ones take send_otherwise.
    const Step& step = sends_used_ < settings_.scenario->sends.size() ? settings_.scenario->sends[sends_used_]
                                                                      : settings_.scenario->send_otherwise;
    ++sends_used_;
    wait(step);
    result = step.result;
  }
  record.line["result"] = result;
  write(record);
  return result;
}

std::int32_t Terminal::receive(void* handle, std::int32_t wait_limit) {
  Record record("ReceiveNepMessage");
  record.line["args"] = {wait_limit};
  std::int32_t result = -1;
  if (Message* message = find(handle, record); message && require_connection(record)) {
    const Step& step = receives_used_ < settings_.scenario->receives.size()
                           ? settings_.scenario->receives[receives_used_]
                           : settings_.scenario->receive_otherwise;
    ++receives_used_;
    wait(step);
    // Replaces the whole set instead of merging into it; a step without fields leaves the earlier
    // ones readable. Texts already answered are separate copies and do not change.
    if (step.fields) message->received = *step.fields;
    result = step.result;
  }
  record.line["result"] = result;
  write(record);
  return result;
}

std::int32_t Terminal::set_field(void* handle, const char* name, const char* value) {
  Record record("SetNepField");
  record.line["args"] = {text_or_null(name), text_or_null(value)};
  std::int32_t result = -1;
  if (Message* message = find(handle, record); message && require_connection(record)) {
    if (!name || !value) {
      record.violation("null text");
    } else {
      // Appends without looking for the name, so setting a field twice logs both pairs at the next
      // send.
      message->set_fields.push_back({name, value});
      result = 1;
    }
  }
  write(record);
  return result;
}

const char* Terminal::get_field(void* handle, const char* name) {
  Record record("GetNepField");
  record.line["args"] = {text_or_null(name)};
  const char* answer = nullptr;
  if (Message* message = find(handle, record); message && require_connection(record)) {
    // Must come before the lookup, which builds a std::string from the name and cannot take null.
    if (!name) {
      record.violation("null text");
    } else if (auto field = message->received.find(name); field != message->received.end() && field->second) {
      // Each call stores its own copy, so two reads of one field give different pointers. A C
      // caller sees the text up to the first zero byte: hex "610062" reads as "a", and the log
      // shows the same.
      answer = message->answered.emplace_back(*field->second).c_str();
    }
  }
  record.line["result"] = text_or_null(answer);
  write(record);
  return answer;
}

std::int32_t Terminal::close() {
  Record record("CloseNepLib");
  // Without a connection the violation is recorded and the answer is still 1. Messages survive the
  // close and can still be freed.
  if (require_connection(record)) connected_ = false;
  write(record);
  return 1;
}

}  // namespace kiosk::simulator
