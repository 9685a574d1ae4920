#include <cstdlib>
#include <string>

#include "platform/paths.h"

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

}  // namespace

// Linux conventions: the image folder lives in the user's data folder (XDG), the resources
// folder beside the current folder as on every platform, the fonts where Debian's
// fonts-liberation puts them, and the ticket in the temporary folder that TMPDIR names.
Paths default_paths() {
  std::string home = env_or("HOME", "/tmp");
  std::string data = env_or("XDG_DATA_HOME", home + "/.local/share");
  return Paths{
      .image_folder = with_separator(data) + "kioskadmin/images/",
      .resources_folder = "resources/",
      .fonts_folder = "/usr/share/fonts/truetype/liberation/",
      .temp_folder = env_or("TMPDIR", "/tmp"),
  };
}

std::string file_name_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace kiosk::platform
