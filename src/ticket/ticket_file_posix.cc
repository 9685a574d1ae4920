/*
 * Opens the file so that a symbolic link as the path's last component makes the open fail, then
 * writes until no byte is left; the first error met is returned, or an empty code on success.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "ticket/ticket_file.h"

namespace kiosk::ticket {

std::error_code write_ticket_file(const std::string& path, std::string_view bytes) {
  auto last_error = [] { return std::error_code(errno, std::system_category()); };
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return last_error();
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Taken before close, which may overwrite errno.
      std::error_code error = last_error();
      ::close(fd);
      return error;
    }
    // A write may accept only part of the bytes; the next pass goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (::close(fd) != 0) return last_error();
  return {};
}

}  // namespace kiosk::ticket
