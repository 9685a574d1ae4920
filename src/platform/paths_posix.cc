#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/error_log.h"
#include "platform/paths.h"
#include "platform/system_error.h"

namespace kiosk::platform {
namespace {

std::string env_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

std::string with_separator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The user's data folder. Without HOME (nor XDG_DATA_HOME) there is none of the user's own:
// a fallback under /tmp would put the pictures where every user can write.
std::string data_folder() {
  std::string data = env_or("XDG_DATA_HOME", "");
  if (!data.empty()) return data;
  std::string home = env_or("HOME", "");
  if (home.empty())
    throw std::runtime_error(
        "HOME is not set: the image folder belongs in the user's own data folder (set HOME or XDG_DATA_HOME)");
  return home + "/.local/share";
}

// True for a folder of this user's that nobody else can open: a real folder (not a link), ours,
// mode 0700.
bool is_private_folder(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 07777) == 0700;
}

// A folder only this user can open, for the ticket: a fixed name in a shared folder could be
// planted, read or swapped by another user before `lp` reads it. The session's runtime folder
// when it is one; else our own folder under the temporary one, "kioskadmin-<uid>", made once
// (a shared folder's sticky bit keeps others from renaming it) or, when someone else holds that
// name, a new one of random name. Empty when none can be had (the ticket command then says so).
std::string private_temp_folder() {
  std::string runtime = env_or("XDG_RUNTIME_DIR", "");
  if (runtime.starts_with('/') && is_private_folder(runtime)) return runtime;
  std::string temp = with_separator(env_or("TMPDIR", "/tmp"));
  std::string ours = temp + "kioskadmin-" + std::to_string(::geteuid());
  if (::mkdir(ours.c_str(), 0700) == 0 || errno == EEXIST) {
    if (is_private_folder(ours)) return ours;
  }
  std::string fresh = temp + "kioskadmin-XXXXXX";
  if (::mkdtemp(fresh.data())) return fresh;  // mode 0700
  log_error("Impossible de créer un dossier privé pour le ticket dans " + temp + " : " + system_error_text(errno));
  return {};
}

}  // namespace

// Linux conventions: the image folder lives in the user's data folder (XDG), the resources
// folder beside the current folder as on every platform, the fonts where Debian's
// fonts-liberation puts them, and the ticket in a folder private to the user.
Paths default_paths() {
  return Paths{
      .image_folder = with_separator(data_folder()) + "kioskadmin/images/",
      .resources_folder = "resources/",
      .fonts_folder = "/usr/share/fonts/truetype/liberation/",
      .temp_folder = private_temp_folder(),
  };
}

std::string program_folder() {
  std::error_code failed;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::string() : program.parent_path().string();
}

std::string system_folder() { return {}; }

std::string file_name_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace kiosk::platform
