// Test and bench support: clients mixing reads, saves and password checks against a running
// service on loopback, checking every answer against the protocol and every read record
// against the records saved.
#pragma once
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kiosk::config_service::testing {

struct LoadSettings {
  int port = 0;
  std::string id;                    // the record's `_id`
  nlohmann::ordered_json save_body;  // a valid save body to vary (firstConnection false)
  std::string password;              // the right password; one check in four uses a wrong one
  std::string token;                 // a session the password opened, for the first saves
  int clients = 8;
  std::chrono::milliseconds duration{5000};
};

struct LoadFigures {
  std::map<std::string, long> requests;  // "GET", "PUT", "POST" -> answered requests
  std::map<std::string, long> statuses;  // "PUT 200", "POST 429"...
  long unexpected = 0;                   // answers the protocol does not give to that request
  long failed_connections = 0;           // no answer at all
  long foreign_records = 0;              // GETs whose record is no saved one
  std::vector<std::string> problems;     // the first few, for the report
  std::vector<double> latencies_ms;      // every answered request
};

class LoadDriver {
 public:
  explicit LoadDriver(LoadSettings settings);

  // Runs the clients until the duration ends or `stop` turns true. Every body a client sends is
  // recorded before it is sent, so a record read back can be matched.
  LoadFigures run(const std::atomic<bool>& stop);

  // Every record this driver sent (with `_id`), as stored text of the canonical dump.
  std::set<std::string> sent_records() const;
  // The bodies whose save was acknowledged with 200.
  std::set<std::string> acknowledged_records() const;
  // The record a save of `body` stores, as compared above.
  std::string stored_form(const nlohmann::ordered_json& body) const;

 private:
  void client(int index, const std::atomic<bool>& stop, std::chrono::steady_clock::time_point end,
              LoadFigures& figures);

  LoadSettings settings_;
  mutable std::mutex mutex_;
  std::set<std::string> sent_;
  std::set<std::string> acknowledged_;
};

}  // namespace kiosk::config_service::testing
