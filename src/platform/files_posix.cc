#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/files_partial.h"
#include "platform/system_error.h"

namespace kiosk::platform {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

// Closes a descriptor when the scope ends.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads into one buffer of the size the file has when opened; a file that grows meanwhile
// is read on to its end, one that shrinks is cut at its end. Past `limit` bytes it stops.
std::optional<Error> read_all(int fd, std::string& out, uint64_t limit) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return system_failure(last_error());
  if (S_ISDIR(info.st_mode)) return system_failure({EISDIR, std::system_category()});
  // A FIFO, socket or device is no picture and may never end: as if nothing were there.
  if (!S_ISREG(info.st_mode)) return system_failure(file_not_found());
  if (info.st_size > 0 && static_cast<uint64_t>(info.st_size) > limit) return too_large_failure();
  size_t filled = 0;
  out.resize(info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0);
  for (;;) {
    if (filled == out.size()) {
      // At the expected end: one more read tells whether the file grew.
      char extra[1 << 16];
      ssize_t n = ::read(fd, extra, sizeof extra);
      if (n < 0) {
        if (errno == EINTR) continue;
        return system_failure(last_error());
      }
      if (n == 0) return std::nullopt;
      out.append(extra, static_cast<size_t>(n));
      if (out.size() > limit) return too_large_failure();
      filled = out.size();
      continue;
    }
    ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return system_failure(last_error());
    }
    if (n == 0) {
      out.resize(filled);
      return std::nullopt;
    }
    filled += static_cast<size_t>(n);
  }
}

std::string file_name_in(const std::string& path, size_t slash) {
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A temporary file of write_file_replacing(), locked for as long as it is open so that another
// writer's cleanup leaves it alone. Without a name while it is written where the file system
// allows it, so a crash meanwhile leaves nothing behind.
struct Partial {
  Fd file;
  std::string name;  // empty while it has none
  std::error_code error;
  Partial() = default;
  Partial(const Partial&) = delete;
  Partial& operator=(const Partial&) = delete;
};

void create_partial(int dir, Partial& partial) {
  partial.file.fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (partial.file.fd < 0) {
    // Some file systems have no unnamed files: an exclusive name then.
    for (int tries = 0; tries < 8 && partial.file.fd < 0; ++tries) {
      partial.name = partial_file_name();
      partial.file.fd = ::openat(dir, partial.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (partial.file.fd < 0 && errno != EEXIST) break;
    }
    if (partial.file.fd < 0) {
      partial.error = last_error();
      partial.name.clear();
      return;
    }
  }
  ::flock(partial.file.fd, LOCK_EX | LOCK_NB);
}

// Gives an unnamed partial file a name of its own, so it can replace the destination in one step.
std::error_code name_partial(int dir, Partial& partial) {
  if (!partial.name.empty()) return {};
  const std::string self = "/proc/self/fd/" + std::to_string(partial.file.fd);
  for (int tries = 0; tries < 8; ++tries) {
    std::string name = partial_file_name();
    if (::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      partial.name = std::move(name);
      return {};
    }
    if (errno != EEXIST) return last_error();
  }
  return {EEXIST, std::system_category()};
}

// Removes the partial files that a crash left in the folder; one that another writer still holds
// (locked) stays.
void remove_leftovers(int dir) {
  int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* entries = ::fdopendir(listed);
  if (!entries) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (!is_partial_file_name(entry->d_name)) continue;
    Fd leftover{::openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (leftover.fd >= 0 && ::flock(leftover.fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(dir, entry->d_name, 0);
  }
  ::closedir(entries);
}

std::error_code write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

Result<std::string> read_whole_file(const std::string& path, Links links, uint64_t limit) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::Refuse ? O_NOFOLLOW : 0);
  Fd file{::open(path.c_str(), flags)};
  if (file.fd < 0) return system_failure(last_error());
  std::string bytes;
  if (auto error = read_all(file.fd, bytes, limit)) return std::move(*error);
  return bytes;
}

Result<void> write_file_replacing(const std::string& path, std::string_view bytes) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  // Refused as opening it with O_NOFOLLOW would: a link is never replaced or written through.
  struct stat existing {};
  const bool exists = ::lstat(path.c_str(), &existing) == 0;
  if (exists && S_ISLNK(existing.st_mode)) return system_failure({ELOOP, std::system_category()});
  if (exists && S_ISDIR(existing.st_mode)) return system_failure({EISDIR, std::system_category()});
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return system_failure(last_error());
  remove_leftovers(dir.fd);

  Partial partial;
  create_partial(dir.fd, partial);
  if (partial.file.fd < 0) return system_failure(partial.error);
  std::error_code error = write_all(partial.file.fd, bytes.data(), bytes.size());
  // A new file has the usual mode (the umask applied at its creation); a replaced one keeps its own.
  if (!error && exists && ::fchmod(partial.file.fd, existing.st_mode & 07777) != 0) error = last_error();
  // Flushed before it takes the name: after a power cut the name holds the old bytes or the new.
  if (!error && ::fsync(partial.file.fd) != 0) error = last_error();
  if (!error) error = name_partial(dir.fd, partial);
  if (!error && ::renameat(dir.fd, partial.name.c_str(), dir.fd, file_name_in(path, slash).c_str()) != 0)
    error = last_error();
  if (error) {
    if (!partial.name.empty()) ::unlinkat(dir.fd, partial.name.c_str(), 0);
    return system_failure(error);
  }
  // The new name itself reaches the disk with the folder. Some file systems cannot flush a folder.
  if (::fsync(dir.fd) != 0 && errno != EINVAL) return system_failure(last_error());
  return {};
}

uint64_t file_size_hint(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return 0;
  return static_cast<uint64_t>(info.st_size);
}

bool path_exists(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return true;
  return errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG;
}

Result<void> delete_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return system_failure(last_error());
  return {};
}

bool is_device_name(std::string_view) { return false; }

}  // namespace kiosk::platform
