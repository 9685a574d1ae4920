// The four image folder commands: add a picture, read one or many back as Base64, delete one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/command.h"
#include "platform/file_dialog.h"

namespace kiosk::images {

// The largest picture the commands read or add. The kiosk shows pictures on a 1080 x 1920
// screen, whose full-screen bitmap is 8 MB; a phone or camera photo taken as is is 3 to 25 MB.
// Past this, a picture only costs time and memory (its Base64 answer is a third larger again,
// and the page keeps it), and a huge file held the window for minutes.
inline constexpr uint64_t kLargestImage = uint64_t{32} << 20;

// Why a picture was refused: "<shown> dépasse la taille maximale d'une image (32 Mo)".
std::string too_large_text(std::string_view shown);

class ImageCommands {
 public:
  // `folder` ends with its separator; `dialog` asks the user for a picture.
  ImageCommands(std::string folder, platform::OpenImageDialog dialog)
      : folder_(std::move(folder)), dialog_(std::move(dialog)) {}

  host::Outcome select_and_save_image() const;
  host::Outcome get_logo(const std::string& logo) const;
  host::Outcome get_carrousel(const std::vector<std::string>& images) const;
  host::Outcome delete_carrousel(const std::string& image) const;

  // Table entries for the dispatcher, bound to this object (which must outlive them).
  std::vector<host::Command> commands() const;

 private:
  std::string folder_;
  platform::OpenImageDialog dialog_;
};

}  // namespace kiosk::images
