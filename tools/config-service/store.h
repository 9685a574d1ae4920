// The service's storage: one SQLite file holding the configuration record, the administration
// password hash and the password back-off state. Every change is one transaction.
#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;

namespace kiosk::config_service {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct StoredRecord {
  std::string id;
  std::string json;  // the whole record, `_id` included
};

struct Backoff {
  std::int64_t failures = 0;
  std::int64_t locked_until = 0;  // seconds since the epoch
};

class Store {
 public:
  // Opens (creating when needed) the file in WAL mode with full syncs. Throws StoreError.
  explicit Store(const std::filesystem::path& file);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  std::optional<StoredRecord> record();

  // Forgets the record, the password and the back-off, and stores `record` instead.
  void reset(const StoredRecord& record);

  enum class SaveResult { kSaved, kUnknownId, kFirstConnectionMismatch };
  // Replaces the whole record. `first_connection` must say "no password yet" truly, or
  // the kiosk would later ask to create a password that exists, or check one that does not.
  SaveResult replace_record(const StoredRecord& record, bool first_connection);

  bool has_record(const std::string& id);
  std::optional<std::string> password_hash(const std::string& id);

  enum class CreateResult { kCreated, kUnknownId, kAlreadySet };
  // Stores the hash and sets the record's `firstConnection` to false in the same transaction.
  CreateResult create_password(const std::string& id, const std::string& hash);

  Backoff backoff(const std::string& id);
  void set_backoff(const std::string& id, const Backoff& backoff);

 private:
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

}  // namespace kiosk::config_service
