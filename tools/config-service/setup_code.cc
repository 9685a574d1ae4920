/*
 * Makes, reads, compares and removes the single code kept in a file of the data folder. A new code
 * is drawn from libsodium's random source and returned with dashes, while reading it back gives
 * bare upper-case characters. The comparison brings both sides to that bare form first, so it
 * takes either. Nothing is held in memory between calls: the file alone says whether a code is
 * waiting.
 */
#include "setup_code.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace kiosk::config_service {
namespace {

// No 0/O or 1/I/L to mistake for one another when read off a screen and typed.
constexpr char kAlphabet[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr std::size_t kCodeLength = 12;

std::string normalised(const std::string& code) {
  std::string out;
  for (const unsigned char c : code)
    if (c != '-' && c != ' ' && c != '\n' && c != '\r' && c != '\t') out += static_cast<char>(std::toupper(c));
  return out;
}

}  // namespace

Result<std::string> write_new_setup_code(const std::filesystem::path& data_dir) {
  if (sodium_init() < 0) return problem(500, "libsodium failed to start");
  std::string code;
  for (std::size_t i = 0; i < kCodeLength; ++i) {
    // Dashes fall before characters 4 and 8 only, which gives three groups of four.
    if (i > 0 && i % 4 == 0) code += '-';
    // The array's size counts its ending null, so 31 characters remain and the index runs from 0
    // to 30, evenly spread.
    code += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
  }
  // Written beside and renamed, so a reader finds the old code or the new one, whole.
  const auto file = data_dir / kSetupCodeFile;
  auto partial = file;
  partial += ".new";
  ::unlink(partial.c_str());
  // With any leftover unlinked above, O_EXCL makes this call create the file itself, so the mode
  // 0600 applies from the start.
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const std::string text = code + "\n";
  const bool written =
      fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  // Taken before close, which may change errno.
  const std::string reason = std::strerror(errno);
  if (fd >= 0) ::close(fd);
  if (!written || ::rename(partial.c_str(), file.c_str()) != 0) {
    ::unlink(partial.c_str());
    return problem(
        500, "cannot write the setup code to " + file.string() + ": " + (written ? std::strerror(errno) : reason));
  }
  return code;
}

Result<std::optional<std::string>> waiting_setup_code(const std::filesystem::path& data_dir) {
  const auto file = data_dir / kSetupCodeFile;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is the ordinary case of no code; other failures are reported, so an
    // unreadable code is not taken for none.
    if (errno == ENOENT) return std::optional<std::string>();
    return internal_failure("cannot read " + file.string() + ": " + std::strerror(errno));
  }
  char text[64];
  const ssize_t got = ::read(fd, text, sizeof text);
  ::close(fd);
  if (got < 0) return internal_failure("cannot read " + file.string() + ": " + std::strerror(errno));
  const std::string code = normalised(std::string(text, static_cast<std::size_t>(got)));
  // An emptied file still asks for a code, which nobody can give: safer than none.
  return std::optional<std::string>(code);
}

bool setup_code_matches(const std::string& waiting, const std::string& given) {
  const std::string a = normalised(waiting);
  const std::string b = normalised(given);
  // An empty waiting code matches nothing, and the sizes must agree before sodium_memcmp reads
  // that many bytes from both.
  return !a.empty() && a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

void forget_setup_code(const std::filesystem::path& data_dir) { ::unlink((data_dir / kSetupCodeFile).c_str()); }

}  // namespace kiosk::config_service
