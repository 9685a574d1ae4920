// The four image folder commands: add a picture, read one or many back as Base64, delete one.
#pragma once
#include <string>
#include <vector>

#include "host/command.h"
#include "platform/file_dialog.h"

namespace kiosk::images {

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
