/*
 * Keeps the service's state in one SQLite connection shared by all threads. Public methods pass a
 * body to `locked`, which holds the mutex while it runs and turns a thrown SQLite failure into a
 * returned problem. Inside, `Statement` and `Transaction` release what they hold when they go out
 * of scope, so an early return or an exception rolls back whatever was not committed. Methods that
 * check before they write do both in one transaction, so the check still holds when the write
 * happens. The paths that replace the record go through `keep_and_replace`, which files the old
 * one in the history first.
 */
#include "store.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <utility>

#include "record_keys.h"

namespace kiosk::config_service {
namespace {

// Thrown inside the store only: `Store::locked` turns it into a problem at the boundary.
struct SqliteFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The message is copied at once, since the next call on the connection, such as the rollback
// during unwinding, may overwrite it. A null handle is what SQLite leaves when it could not
// allocate one.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw SqliteFailure(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, sql);
}

// One prepared statement; values are always bound, never pasted into the SQL text.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // When preparing fails SQLite sets the statement to null, so nothing leaks although the
    // destructor does not run for a constructor that threw.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, sql);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be bound, as
    // `create_password` does. Parameter indexes start at 1, while result columns start at 0.
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
      fail(db_, "bind");
    return *this;
  }
  Statement& bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
    return *this;
  }
  // True while a row is available.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
  }
  // Steps to the end and ignores rows, for statements run for their effect.
  void run() {
    while (step()) {
    }
  }
  std::string text(int column) {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // A NULL column reads as an empty string. The length comes from SQLite rather than from a
    // terminator, so a null byte inside the text does not cut it short.
    return data == nullptr ? std::string() : std::string(data, sqlite3_column_bytes(stmt_, column));
  }
  std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Rolls back unless committed, so an exception never leaves a transaction open.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at once instead of at the first write, so no other connection
  // can change what the body reads before it writes.
  explicit Transaction(sqlite3* db) : db_(db) { exec(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    // Calls SQLite directly and ignores the result, because `exec` would throw from a destructor.
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    exec(db_, "COMMIT");
    // Set only after COMMIT succeeded: when it fails, `exec` throws and the destructor still rolls
    // back.
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

// The query must take the id as its first parameter; one row is enough for a yes.
bool exists(sqlite3* db, const char* sql, const std::string& id) {
  Statement query(db, sql);
  query.bind(1, id);
  return query.step();
}

constexpr const char* kRecordExists = "SELECT 1 FROM configuration WHERE id = ?1";
constexpr const char* kPasswordExists = "SELECT 1 FROM admin_password WHERE id = ?1";

// Inside a transaction: the stored record (if any) becomes the newest version, the oldest
// beyond the history's size are dropped, and `record` takes its place. The new version's number
// (0 when nothing was stored).
std::int64_t keep_and_replace(sqlite3* db, const StoredRecord& record) {
  Statement keep(db, "INSERT INTO history (replaced_at, record) SELECT ?1, record FROM configuration");
  keep.bind(1, now_seconds()).run();
  // With no stored record the SELECT inserts nothing, and the last row id would then name some
  // earlier insert, so the change count is checked first.
  const std::int64_t kept_as = sqlite3_changes(db) > 0 ? sqlite3_last_insert_rowid(db) : 0;
  Statement trim(db,
                 "DELETE FROM history WHERE version NOT IN"
                 " (SELECT version FROM history ORDER BY version DESC LIMIT ?1)");
  // With 50 versions kept, 1 to 50, adding 51 leaves 2 to 51.
  trim.bind(1, static_cast<std::int64_t>(kHistorySize)).run();
  // Deletes without naming an id, since a reset may store a record under another one. The table
  // thus holds at most one row, which the queries with LIMIT 1 rely on.
  exec(db, "DELETE FROM configuration");
  Statement insert(db, "INSERT INTO configuration (id, record) VALUES (?1, ?2)");
  insert.bind(1, record.id).bind(2, record.json).run();
  return kept_as;
}

}  // namespace

// Wall-clock time, because the values are stored and compared again after a restart, where a
// steady clock would have lost its starting point.
std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Problem unknown_record(const std::string& id) { return problem(404, "Configuration inconnue : " + id); }

Problem password_already_set() { return problem(409, "Le mot de passe d'administration existe déjà"); }

template <typename F>
auto Store::locked(F&& body) -> decltype(body()) {
  // Declared before the body runs, so the body's statements are finalized and its transaction
  // ended while the mutex is still held. The mutex is not recursive: a body must not call a public
  // method of the same store.
  std::lock_guard lock(mutex_);
  try {
    // The body must return a Result, since the failure below is returned as one. Only SQLite
    // failures are caught; other exceptions pass through, after the rollback and the unlock.
    return body();
  } catch (const SqliteFailure& failure) {
    return internal_failure(failure.what());
  }
}

Result<std::unique_ptr<Store>> Store::open(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string message = "cannot open " + file.string() + ": " + sqlite3_errmsg(db);
    // A failed open usually still leaves a handle, which holds the error message and has to be
    // closed.
    sqlite3_close(db);
    return internal_failure(message);
  }
  // The store owns the handle from here on, so a failure in the set-up below closes it through the
  // destructor.
  std::unique_ptr<Store> store(new Store(db));
  auto created = store->locked([db]() -> Result<void> {
    // Set first, so that the statements after it already wait up to five seconds for another
    // process's lock instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    exec(db, "PRAGMA journal_mode=WAL");
    // In WAL mode, FULL syncs the log at each commit, so an acknowledged save outlasts a power
    // cut.
    exec(db, "PRAGMA synchronous=FULL");
    // Safe to repeat at each start, as existing tables are left alone. AUTOINCREMENT keeps a
    // trimmed version's number from being given out again.
    exec(db,
         "CREATE TABLE IF NOT EXISTS configuration (id TEXT PRIMARY KEY, record TEXT NOT NULL);"
         "CREATE TABLE IF NOT EXISTS admin_password (id TEXT PRIMARY KEY, hash TEXT NOT NULL);"
         "CREATE TABLE IF NOT EXISTS password_backoff (id TEXT PRIMARY KEY,"
         " failures INTEGER NOT NULL, locked_until INTEGER NOT NULL);"
         "CREATE TABLE IF NOT EXISTS history (version INTEGER PRIMARY KEY AUTOINCREMENT,"
         " replaced_at INTEGER NOT NULL, record TEXT NOT NULL);"
         "CREATE TABLE IF NOT EXISTS session (hash TEXT PRIMARY KEY, id TEXT NOT NULL,"
         " last_used INTEGER NOT NULL);");
    return {};
  });
  if (!created) return created.error();
  return store;
}

// Statements live only inside the method bodies, so none is open here; sqlite3_close would refuse
// to close with one left.
Store::~Store() { sqlite3_close(db_); }

Result<std::optional<StoredRecord>> Store::record() {
  return locked([this]() -> Result<std::optional<StoredRecord>> {
    Statement query(db_, "SELECT id, record FROM configuration LIMIT 1");
    // Nothing stored yet is an empty value, not an error.
    if (!query.step()) return std::optional<StoredRecord>();
    return std::optional(StoredRecord{query.text(0), query.text(1)});
  });
}

Result<void> Store::reset(const StoredRecord& record) {
  return locked([&]() -> Result<void> {
    Transaction tx(db_);
    // Clears these tables for all ids, because the new record may bear another. The history is
    // left alone and gains the replaced record.
    exec(db_, "DELETE FROM admin_password; DELETE FROM password_backoff; DELETE FROM session;");
    keep_and_replace(db_, record);
    tx.commit();
    return {};
  });
}

Result<void> Store::replace_record(const StoredRecord& record, bool first_connection) {
  return locked([&]() -> Result<void> {
    Transaction tx(db_);
    if (!exists(db_, kRecordExists, record.id)) return unknown_record(record.id);
    // Equal values are the contradiction: a password exists and the record says first connection,
    // or none exists and the record says otherwise. A stored password with `first_connection`
    // false passes.
    if (exists(db_, kPasswordExists, record.id) == first_connection)
      return problem(406, std::string(record_key::firstConnection) +
                              (first_connection ? " doit valoir false : le mot de passe d'administration est déjà créé"
                                                : " doit valoir true tant que le mot de passe d'administration "
                                                  "n'est pas créé"));
    keep_and_replace(db_, record);
    tx.commit();
    return {};
  });
}

// `make` runs with the mutex and the write lock held, so it must not call this store and should be
// quick: other saves wait for it.
Result<Saved> Store::save_from(std::optional<std::int64_t> version,
                               const std::function<Result<std::string>(const SaveBasis&)>& make) {
  return locked([&]() -> Result<Saved> {
    Transaction tx(db_);
    Statement current(db_, "SELECT id, record FROM configuration LIMIT 1");
    if (!current.step()) return problem(404, "no record is stored yet");
    SaveBasis basis{StoredRecord{current.text(0), current.text(1)}, exists(db_, kPasswordExists, current.text(0)), {}};
    if (version) {
      Statement query(db_, "SELECT record FROM history WHERE version = ?1");
      query.bind(1, *version);
      if (!query.step()) return problem(404, "no such version in the history (see --history)");
      basis.version = query.text(0);
    }
    auto made = make(basis);
    // Leaving here rolls back, so a refusal by `make` changes neither the record nor the history.
    if (!made) return made.error();
    // The row keeps the current id, whatever text `make` returned, even one built from an older
    // version.
    const std::int64_t kept_as = keep_and_replace(db_, {basis.current.id, *made});
    tx.commit();
    return Saved{std::move(*made), kept_as};
  });
}

Result<std::vector<Version>> Store::history() {
  return locked([&]() -> Result<std::vector<Version>> {
    Statement query(db_, "SELECT version, replaced_at, record FROM history ORDER BY version DESC");
    std::vector<Version> versions;
    while (query.step()) versions.push_back(Version{query.integer(0), query.integer(1), query.text(2)});
    return versions;
  });
}

Result<bool> Store::has_record(const std::string& id) {
  return locked([&]() -> Result<bool> { return exists(db_, kRecordExists, id); });
}

// An unknown id and a record without a password give the same empty value; callers who must tell
// them apart ask `has_record`.
Result<std::optional<std::string>> Store::password_hash(const std::string& id) {
  return locked([&]() -> Result<std::optional<std::string>> {
    Statement query(db_, "SELECT hash FROM admin_password WHERE id = ?1");
    query.bind(1, id);
    if (!query.step()) return std::optional<std::string>();
    return std::optional(query.text(0));
  });
}

Result<void> Store::create_password(const std::string& id, const std::string& hash) {
  return locked([&]() -> Result<void> {
    Transaction tx(db_);
    // Checked before the password, so an unknown id gets 404 and not 409.
    if (!exists(db_, kRecordExists, id)) return unknown_record(id);
    if (exists(db_, kPasswordExists, id)) return password_already_set();
    Statement insert(db_, "INSERT INTO admin_password (id, hash) VALUES (?1, ?2)");
    insert.bind(1, id).bind(2, hash).run();
    // json('false') writes a JSON boolean, where a plain 'false' would become a string. The record
    // is changed in place, so creating a password adds no version to the history.
    Statement update(db_, "UPDATE configuration SET record = json_set(record, ?2, json('false')) WHERE id = ?1");
    update.bind(1, id).bind(2, std::string("$.") + record_key::firstConnection).run();
    tx.commit();
    return {};
  });
}

// Takes no id and applies to whatever record is stored. Ending the sessions too keeps a client
// that logged in with the old password from going on.
Result<void> Store::forget_password() {
  return locked([&]() -> Result<void> {
    Transaction tx(db_);
    exec(db_,
         "DELETE FROM admin_password; DELETE FROM password_backoff; DELETE FROM session;"
         "UPDATE configuration SET record = json_set(record, '$.firstConnection', json('true'));");
    tx.commit();
    return {};
  });
}

Result<Backoff> Store::backoff(const std::string& id) {
  return locked([&]() -> Result<Backoff> {
    Statement query(db_, "SELECT failures FROM password_backoff WHERE id = ?1");
    query.bind(1, id);
    // No row means no wrong password so far, hence zero failures.
    if (!query.step()) return Backoff{};
    return Backoff{query.integer(0)};
  });
}

Result<void> Store::set_backoff(const std::string& id, const Backoff& backoff) {
  return locked([&]() -> Result<void> {
    // locked_until: from when wrong guesses locked the checks; checks are only paced now.
    Statement upsert(db_,
                     "INSERT INTO password_backoff (id, failures, locked_until) VALUES (?1, ?2, 0)"
                     " ON CONFLICT(id) DO UPDATE SET failures = ?2, locked_until = 0");
    // A single statement is its own transaction in SQLite, so none is opened here. The same call
    // inserts the first count or overwrites the last.
    upsert.bind(1, id).bind(2, backoff.failures).run();
    return {};
  });
}

Result<void> Store::add_session(const std::string& id, const std::string& hash, std::int64_t now,
                                std::int64_t idle_seconds, int keep) {
  return locked([&]() -> Result<void> {
    Transaction tx(db_);
    Statement ended(db_, "DELETE FROM session WHERE last_used < ?1");
    // A session idle for exactly the limit stays: with `now` 1000 and 600 idle seconds, one last
    // used at 400 is kept and one at 399 goes. `use_session` draws the line at the same place.
    ended.bind(1, now - idle_seconds).run();
    Statement insert(db_, "INSERT OR REPLACE INTO session (hash, id, last_used) VALUES (?1, ?2, ?3)");
    insert.bind(1, hash).bind(2, id).bind(3, now).run();
    // Times are whole seconds, so the row id settles ties in favour of the later insert. The limit
    // counts the sessions of all ids together.
    Statement trim(db_,
                   "DELETE FROM session WHERE hash NOT IN"
                   " (SELECT hash FROM session ORDER BY last_used DESC, rowid DESC LIMIT ?1)");
    trim.bind(1, static_cast<std::int64_t>(keep)).run();
    tx.commit();
    return {};
  });
}

Result<bool> Store::use_session(const std::string& id, const std::string& hash, std::int64_t now,
                                std::int64_t idle_seconds) {
  return locked([&]() -> Result<bool> {
    Transaction tx(db_);
    std::string owner;
    std::int64_t last_used = 0;
    {
      Statement query(db_, "SELECT id, last_used FROM session WHERE hash = ?1");
      query.bind(1, hash);
      // An unknown hash ends here, and the rollback has nothing to undo.
      if (!query.step()) return false;
      owner = query.text(0);
      last_used = query.integer(1);
    }
    const bool ended = last_used < now - idle_seconds;
    // A live session asked for under another id is refused but left in place, so its owner can go
    // on using it.
    const bool open = owner == id && !ended;
    if (open) {
      // The larger time wins, so a `now` earlier than the stored time, from a clock set back or a
      // request that waited for the lock, does not shorten the session.
      Statement used(db_, "UPDATE session SET last_used = max(last_used, ?2) WHERE hash = ?1");
      used.bind(1, hash).bind(2, now).run();
    } else if (ended) {
      Statement drop(db_, "DELETE FROM session WHERE hash = ?1");
      drop.bind(1, hash).run();
    }
    // Commits before answering, so a true answer means the new time is stored.
    tx.commit();
    return open;
  });
}

}  // namespace kiosk::config_service
