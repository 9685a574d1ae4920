// Any name from the page -> a file inside the image folder, or refused. Checked twice: the name
// rule against the path it makes, and the real get_logo on a folder beside a file it must
// never read.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz_input.h"
#include "images/image_commands.h"
#include "images/image_name.h"
#include "platform/error_log.h"

namespace fs = std::filesystem;

namespace {

struct Folders {
  fs::path root;
  fs::path images;
  Folders() {
    char pattern[] = "/tmp/kiosk-image-name-fuzz-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    root = pattern;
    images = root / "images";
    fs::create_directories(images);
    std::ofstream(root / "secret.png") << "SECRET";
    std::ofstream(images / "logo.png") << "LOGO";
    kiosk::platform::set_log_sink([](std::string_view) {});
  }
  ~Folders() { fs::remove_all(root); }
};

const Folders& folders() {
  static const Folders instance;
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // a name, not a file
  const std::string name(reinterpret_cast<const char*>(data), size);
  const fs::path folder = folders().images;

  if (kiosk::images::is_plain_file_name(name)) {
    const fs::path path = (folder.string() + "/" + name);
    const fs::path normal = path.lexically_normal();
    const fs::path parent = name.empty() ? normal : normal.parent_path();
    if (parent.lexically_normal() != (folder.string() + "/").c_str() && parent != folder) std::abort();
  }

  const kiosk::images::ImageCommands images(folder.string() + "/", [] { return std::optional<std::string>(); });
  const auto read = images.get_logo(name);
  // "SECRET" in Base64: only the file outside the folder holds it.
  if (read.ok() && read.json().find("U0VDUkVU") != std::string::npos) std::abort();
  return 0;
}
