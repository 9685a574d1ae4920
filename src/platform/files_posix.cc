#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "platform/files.h"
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
  Fd target{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644)};
  if (target.fd < 0) return system_failure(last_error());
  if (auto error = write_all(target.fd, bytes.data(), bytes.size())) return system_failure(error);
  // A failed close can be the write failing late (a full disk on a network file system).
  int closed = ::close(std::exchange(target.fd, -1));
  if (closed != 0) return system_failure(last_error());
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
