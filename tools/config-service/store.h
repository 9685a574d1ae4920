// The service's storage: one SQLite file holding the configuration record, the history of the
// records that saves replaced, the administration password hash, the password back-off state
// and the hashes of the session tokens. Every change is one transaction.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "problem.h"

struct sqlite3;

namespace kiosk::config_service {

struct StoredRecord {
  std::string id;
  std::string json;  // the whole record, `_id` included
};

// Wrong passwords in a row, kept across restarts so a restart does not reset the pace.
struct Backoff {
  std::int64_t failures = 0;
};

// Saves keep the record they replace; the oldest versions beyond this many are dropped.
inline constexpr int kHistorySize = 50;

// A record some save replaced. Numbers only grow, so a number always names the same version.
struct Version {
  std::int64_t number = 0;
  std::int64_t replaced_at = 0;  // seconds since the epoch: the time of that save
  std::string json;
};

// Seconds since the epoch: the clock of every time the file holds (versions, sessions).
std::int64_t now_seconds();

// What a save computed from the stored state starts from.
struct SaveBasis {
  StoredRecord current;
  bool has_password = false;
  std::optional<std::string> version;  // the record of the version asked for
};

struct Saved {
  std::string json;          // the record now stored
  std::int64_t kept_as = 0;  // the version number of the record it replaced
};

// The answers a request gets when its record or password is not what it names.
Problem unknown_record(const std::string& id);
Problem password_already_set();

// A failure of the file itself (a full disk, a broken file) is an internal failure (500) whose
// detail says what SQLite reported.
class Store {
 public:
  // Opens (creating when needed) the file in WAL mode with full syncs.
  static Result<std::unique_ptr<Store>> open(const std::filesystem::path& file);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  Result<std::optional<StoredRecord>> record();

  // Forgets the record, the password, the back-off and the sessions, and stores `record`
  // instead; the record it replaces is kept in the history.
  Result<void> reset(const StoredRecord& record);

  // Replaces the whole record (404 unknown id), keeping the old one in the history. `first_connection` must say "no
  // password yet" truly (else 406), or the kiosk would later ask to create a password that exists, or check one that
  // does not.
  Result<void> replace_record(const StoredRecord& record, bool first_connection);

  // A save whose record `make` computes from the stored state (and from version `version`, when
  // given: 404 when the history lacks it), all in one transaction, so nothing saved meanwhile is
  // lost or mixed in.
  Result<Saved> save_from(std::optional<std::int64_t> version,
                          const std::function<Result<std::string>(const SaveBasis&)>& make);

  // Newest first.
  Result<std::vector<Version>> history();

  Result<bool> has_record(const std::string& id);
  Result<std::optional<std::string>> password_hash(const std::string& id);

  // Stores the hash and sets the record's `firstConnection` to false in the same transaction
  // (404 unknown id, 409 a password exists).
  Result<void> create_password(const std::string& id, const std::string& hash);

  // Forgets the password, the back-off and the sessions, and sets the record's
  // `firstConnection` back to true, in one transaction; the configuration stays.
  Result<void> forget_password();

  Result<Backoff> backoff(const std::string& id);
  Result<void> set_backoff(const std::string& id, const Backoff& backoff);

  // Keeps a new session of record `id` (its token's hash), started at `now`; sessions ended by
  // `idle_seconds` without use are dropped, and the oldest beyond `keep` too.
  Result<void> add_session(const std::string& id, const std::string& hash, std::int64_t now, std::int64_t idle_seconds,
                           int keep);
  // True when a session of record `id` with this hash is still open at `now`; it is then used
  // (its idle time starts again). An ended one is dropped.
  Result<bool> use_session(const std::string& id, const std::string& hash, std::int64_t now, std::int64_t idle_seconds);

 private:
  explicit Store(sqlite3* db) : db_(db) {}
  // Runs `body` under the lock; a failure of SQLite inside it becomes a problem of status 500.
  template <typename F>
  auto locked(F&& body) -> decltype(body());

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

}  // namespace kiosk::config_service
