#include "record_commands.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data_owner.h"
#include "record_changes.h"
#include "record_keys.h"
#include "record_rules.h"
#include "request_bodies.h"
#include "seed_file.h"
#include "setup_code.h"
#include "store.h"
#include "terminal_text.h"

namespace kiosk::config_service {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFileName = "config-service.sqlite3";

int refuse(std::ostream& err, const Problem& problem, const std::string& where = "") {
  return print_problem(err, problem, where);
}

std::string local_time(std::int64_t seconds) {
  const std::time_t time = seconds;
  std::tm parts{};
  char text[32] = "?";
  if (localtime_r(&time, &parts) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string line;
  for (const auto& text : texts) line += (line.empty() ? "" : ", ") + text;
  return line;
}

// `_id` first, then the keys in the order of a save body, then anything else.
Json in_record_order(const Json& record) {
  Json ordered = Json::object();
  if (record.contains("_id")) ordered["_id"] = record["_id"];
  for (const auto& key : record_keys())
    if (record.contains(key)) ordered[key] = record[key];
  for (const auto& [key, value] : record.items())
    if (!ordered.contains(key)) ordered[key] = value;
  return ordered;
}

// A record from elsewhere made this service's: its `_id`, the rules of a save, and
// `firstConnection` saying truly whether a password exists here. What changed goes to `notes`.
Result<std::string> adopt(Json body, const SaveBasis& basis, std::vector<std::string>& notes) {
  const std::string& id = basis.current.id;
  const auto theirs = body.find("_id");
  if (theirs == body.end())
    notes.push_back("_id set to this service's \"" + id + "\"");
  else if (*theirs != id)
    notes.push_back("_id " + theirs->dump() + " replaced by this service's \"" + id + "\"");
  else
    notes.push_back("_id \"" + id + "\" kept: it is this service's");
  body["_id"] = id;

  auto record = record_to_save(std::move(body), id);
  if (!record) return record.error();
  const bool first_connection = !basis.has_password;
  const std::string reason = basis.has_password ? " (an administration password exists here)"
                                                : " (no administration password exists here yet)";
  const std::string value = first_connection ? "true" : "false";
  const std::string key = record_key::firstConnection;
  if ((*record)[key] != first_connection)
    notes.push_back(key + " set to " + value + reason);
  else
    notes.push_back(key + " kept at " + value + reason);
  (*record)[key] = first_connection;
  return record->dump();
}

// Held while a command writes, so a second restore or import at once is refused, not queued.
class CommandLock {
 public:
  explicit CommandLock(const std::filesystem::path& file)
      : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
  ~CommandLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  CommandLock(const CommandLock&) = delete;
  CommandLock& operator=(const CommandLock&) = delete;
  bool taken() { return fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0; }

 private:
  int fd_;
};

int show_history(Store& store, std::ostream& out, std::ostream& err) {
  const auto current = store.record();
  if (!current) return refuse(err, current.error());
  const auto versions = store.history();
  if (!versions) return refuse(err, versions.error());
  if (versions->empty()) {
    out << "no earlier version: nothing has been saved yet\n";
    return 0;
  }
  // Newest first: each version against the record that replaced it.
  Json after = *current ? Json::parse((*current)->json, nullptr, false) : Json();
  for (const auto& version : *versions) {
    Json record = Json::parse(version.json, nullptr, false);
    const auto changes = changed_keys(record, after);
    // Keys and text groups come from the records: escaped, so none can act on the terminal.
    out << version.number << "  " << local_time(version.replaced_at) << "  "
        << (changes.empty() ? "(no change)" : terminal_text(joined(changes))) << '\n';
    after = std::move(record);
  }
  return 0;
}

// The record as exported: readable JSON whose every control character is escaped (JSON writes
// DEL and the C1 controls as they are; `\u` escapes are the same text to any reader).
std::string export_text(const std::string& record_json) {
  const std::string text = in_record_order(Json::parse(record_json)).dump(2) + "\n";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c == 0x7f) {
      out += "\\u007f";
    } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", next);
      out += escape;
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int export_record(Store& store, std::ostream& out, std::ostream& err) {
  const auto current = store.record();
  if (!current) return refuse(err, current.error());
  if (!*current) return refuse(err, problem(0, "no record is stored yet"));
  out << export_text((*current)->json) << std::flush;
  return out ? 0 : refuse(err, problem(0, "cannot write the standard output"));
}

// A new file beside `file`, created by this process alone: never an existing file, never
// through a link someone placed there (a shared folder). Its descriptor, or -1 with errno.
int create_exclusive_beside(const std::filesystem::path& file, std::filesystem::path& created) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    created = file;
    created += ".partial-" + std::to_string(random() % 1'000'000'000);
    const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool write_all(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string read_all(int fd) {
  std::string text;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(n));
  }
}

// --export FILE: the file is the caller's, written with the caller's rights; the record is read
// by a child process that acts as the data folder's owner (as every command does), and handed
// over through a pipe. Written beside, then renamed: the file is whole or not there.
int export_to_file(const Options& options, const std::filesystem::path& data_dir, std::ostream& out,
                   std::ostream& err) {
  const auto& file = options.file;
  const auto cannot_write = [&](const std::string& reason) {
    return refuse(err, problem(0, "cannot write " + file.string() + ": " + reason));
  };
  std::filesystem::path partial;
  const int fd = create_exclusive_beside(file, partial);
  if (fd < 0) return cannot_write(std::strerror(errno));
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    ::unlink(partial.c_str());
    return cannot_write(reason);
  }
  out.flush();
  err.flush();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    ::close(fd);
    Options to_pipe = options;
    to_pipe.file = "-";
    std::ostringstream text;
    int status = 1;
    try {
      status = run_record_command(to_pipe, data_dir, text, err);
    } catch (const std::exception& e) {
      status = refuse(err, problem(0, e.what()));
    }
    if (status == 0 && !write_all(pipe_fds[1], text.str())) status = 1;
    err.flush();
    ::_exit(status);
  }
  ::close(pipe_fds[1]);
  const std::string text = child > 0 ? read_all(pipe_fds[0]) : std::string();
  ::close(pipe_fds[0]);
  int status = -1;
  if (child > 0) {
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  const bool read = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const bool written = read && write_all(fd, text) && ::fsync(fd) == 0;
  const std::string reason = std::strerror(errno);
  const bool closed = ::close(fd) == 0;
  if (!read || !written || !closed || ::rename(partial.c_str(), file.c_str()) != 0) {
    const std::string failure = read && written && closed ? std::strerror(errno) : reason;
    ::unlink(partial.c_str());
    // A child that could not read the record has said why already.
    return read ? cannot_write(failure) : 1;
  }
  out << "exported the current record to " << terminal_text(file.string()) << '\n';
  return 0;
}

// At most what a save may bring, from a file or the standard input, so that an endless stream
// is refused as a save's body would be.
Result<std::string> read_bounded(std::istream& in) {
  std::string text;
  char chunk[64 * 1024];
  while (text.size() <= kMaxBodyBytes && in.read(chunk, sizeof chunk).gcount() > 0)
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return problem(0, std::string("cannot read it: ") + std::strerror(errno));
  if (text.size() > kMaxBodyBytes) return problem(413, kTooLargeText);
  return text;
}

Result<std::string> read_whole(const std::filesystem::path& file) {
  if (file == "-") return read_bounded(std::cin);
  std::ifstream in(file, std::ios::binary);
  if (!in) return problem(0, std::string("cannot read it: ") + std::strerror(errno));
  return read_bounded(in);
}

// The record to import, checked by the rules of a save (with their texts) before anything is
// opened or stored, so a refused file leaves even a new folder as it was. Only `_id` depends on
// the folder, and it is replaced.
Result<Json> read_import(const std::filesystem::path& file) {
  const auto text = read_whole(file);
  if (!text) return text.error();
  auto body = json_object_body("application/json", *text);
  if (!body) return body.error();
  Json probe = *body;
  probe.erase("_id");
  if (auto checked = check_record(probe, ""); !checked) return checked.error();
  return body;
}

// Restore and import: a save made from the stored state, in one transaction. `subject` names
// the version or the file.
int save_adopted(Store& store, std::optional<std::int64_t> version, const std::optional<Json>& imported,
                 const std::string& subject, std::ostream& out, std::ostream& err) {
  std::vector<std::string> notes;
  const auto saved = store.save_from(version, [&](const SaveBasis& basis) -> Result<std::string> {
    notes.clear();
    if (imported) return adopt(*imported, basis, notes);
    // A version is checked as a save's body is, with the same texts.
    auto version_body = json_object_body("application/json", *basis.version);
    if (!version_body) return version_body.error();
    return adopt(std::move(*version_body), basis, notes);
  });
  if (!saved) return refuse(err, saved.error(), subject + ": ");
  // The notes quote the imported record's `_id`, the subject names a file: escaped.
  for (const auto& note : notes) out << terminal_text(note) << '\n';
  out << terminal_text(subject) << (imported ? " imported" : " restored")
      << "; the record it replaced is kept as version " << saved->kept_as << " (--restore " << saved->kept_as
      << " brings it back)\n";
  return 0;
}

// --setup-code: the code waiting, or a new one while no password exists.
int show_setup_code(Store& store, const std::filesystem::path& data_dir, std::ostream& out, std::ostream& err) {
  const auto record = store.record();
  if (!record) return refuse(err, record.error());
  if (!*record) return refuse(err, problem(0, "no record is stored yet"));
  const auto hash = store.password_hash((*record)->id);
  if (!hash) return refuse(err, hash.error());
  if (*hash) {
    out << "an administration password exists: the first connection is over and needs no setup code\n"
           "(--reset-password forgets the password and makes a new code)\n";
    return 0;
  }
  auto waiting = waiting_setup_code(data_dir);
  if (!waiting) return refuse(err, waiting.error());
  std::string code;
  if (*waiting && !(*waiting)->empty()) {
    code = **waiting;
    if (code.size() == 12) code = code.substr(0, 4) + "-" + code.substr(4, 4) + "-" + code.substr(8);
  } else {
    const auto written = write_new_setup_code(data_dir);
    if (!written) return refuse(err, written.error());
    code = *written;
  }
  out << terminal_text(code) << '\n';
  return 0;
}

}  // namespace

int run_record_command(const Options& options, const std::filesystem::path& data_dir, std::ostream& out,
                       std::ostream& err) {
  if (options.command == Command::kExport && options.file != "-") return export_to_file(options, data_dir, out, err);
  std::optional<Json> imported;
  if (options.command == Command::kImport) {
    auto read = read_import(options.file);
    if (!read) return refuse(err, read.error(), options.file.string() + ": ");
    imported = std::move(*read);
  }
  // The file to import is read with the caller's rights; the data folder is its owner's.
  if (auto owner = act_as_owner_of(data_dir); !owner) return refuse(err, owner.error());
  const auto file = data_dir / kFileName;
  std::error_code error;
  // Only an import and a setup code create the file: into a new folder they store the seed
  // first, as a start would (the package asks for the code before the service ever ran).
  const bool creates = options.command == Command::kImport || options.command == Command::kSetupCode;
  if (creates) {
    std::filesystem::create_directories(data_dir, error);
    if (error) return refuse(err, problem(0, "cannot create " + data_dir.string() + ": " + error.message()));
  } else if (!std::filesystem::exists(file, error)) {
    return refuse(err, problem(0, error ? "cannot read " + file.string() + ": " + error.message()
                                        : "no configuration is stored in " + data_dir.string() + " yet"));
  }
  std::optional<CommandLock> lock;
  if (options.command == Command::kRestore || options.command == Command::kImport ||
      options.command == Command::kResetPassword || options.command == Command::kSetupCode) {
    lock.emplace(data_dir / "config-service.lock");
    if (!lock->taken())
      return refuse(err, problem(0, "another --restore, --import, --reset-password or --setup-code is running on " +
                                        data_dir.string() + "; nothing was changed"));
  }

  auto opened = Store::open(file);
  if (!opened) return refuse(err, opened.error());
  Store& store = **opened;
  switch (options.command) {
    case Command::kHistory: return show_history(store, out, err);
    case Command::kExport: return export_record(store, out, err);
    case Command::kImport:
      // Into a new folder, the seed first, as a start would: it gives the `_id`.
      if (auto seeded = store_seed_if_needed(store, options.seed_file, false); !seeded)
        return refuse(err, seeded.error());
      return save_adopted(store, std::nullopt, imported, options.file.string(), out, err);
    case Command::kRestore:
      return save_adopted(store, options.version, std::nullopt, "version " + std::to_string(options.version), out, err);
    case Command::kResetPassword: {
      if (auto forgotten = store.forget_password(); !forgotten) return refuse(err, forgotten.error());
      const auto code = write_new_setup_code(data_dir);
      if (!code) return refuse(err, code.error());
      out << "the administration password is forgotten and its sessions ended; the configuration is kept.\n"
             "kioskadmin asks for a new password at its next start (first connection), with this one-time\n"
             "setup code (also in "
          << terminal_text((data_dir / kSetupCodeFile).string()) << ", readable by its owner and root):\n"
          << *code << '\n';
      return 0;
    }
    case Command::kSetupCode:
      if (auto seeded = store_seed_if_needed(store, options.seed_file, false); !seeded)
        return refuse(err, seeded.error());
      return show_setup_code(store, data_dir, out, err);
    case Command::kServe: break;
  }
  return refuse(err, problem(0, "nothing to do"));
}

}  // namespace kiosk::config_service
