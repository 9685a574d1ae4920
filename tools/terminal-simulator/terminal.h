// The simulated terminal behind the eight exported functions: plays a scenario, keeps the
// messages the caller made, and writes one JSON line per call to the call log so tests can
// check order and lifetimes. Misuse (a freed or unknown handle, a call outside the
// connection) is answered safely and recorded as a "violation".
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scenario.h"

namespace kiosk::simulator {

struct Settings {
  std::optional<Scenario> scenario;  // nothing: the scenario file could not be used
  std::string scenario_error;
  std::string call_log_path;  // empty: no call log
  bool delays = true;
};

// Reads KIOSK_TERMINAL_SCENARIO, KIOSK_TERMINAL_CALL_LOG and KIOSK_TERMINAL_DELAYS.
Settings settings_from_environment();

class Terminal {
 public:
  explicit Terminal(Settings settings);
  ~Terminal();  // records the unload, with what the caller left open

  std::int32_t init(const char* address);
  void* create_message();
  std::int32_t free_message(void* handle);
  std::int32_t send(void* handle);
  std::int32_t receive(void* handle, std::int32_t wait_limit);
  std::int32_t set_field(void* handle, const char* name, const char* value);
  const char* get_field(void* handle, const char* name);
  std::int32_t close();

 private:
  struct Message;
  struct Record;
  Message* find(void* handle, Record& record);
  bool require_connection(Record& record);
  void wait(const Step& step) const;
  void write(const Record& record) const;

  Settings settings_;
  bool initialised_ = false;
  bool connected_ = false;
  size_t sends_used_ = 0;
  size_t receives_used_ = 0;
  // Kept until unload, freed ones included, so a stale handle never aliases a new message.
  std::vector<std::unique_ptr<Message>> messages_;
};

}  // namespace kiosk::simulator
