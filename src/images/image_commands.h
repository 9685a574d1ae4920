// The four image folder commands: add a picture, read one or many back as Base64, delete one.
#pragma once
#include <cstddef>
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

// The most Base64 text one get_carrousel answer carries, all pictures together: eight pictures
// at the limit above. The page keeps the whole answer and decodes every picture, so a list that
// names one picture tens of thousands of times must not become gigabytes.
inline constexpr size_t kLargestCarouselAnswer = size_t{256} << 20;

// Why a picture was refused: "<shown> dépasse la taille maximale d'une image (32 Mo)".
std::string too_large_text(std::string_view shown);

class ImageCommands {
 public:
  // `folder` ends with its separator; `dialog` asks the user for a picture; `answer_budget`
  // bounds the Base64 text of one get_carrousel answer.
  ImageCommands(std::string folder, platform::OpenImageDialog dialog, size_t answer_budget = kLargestCarouselAnswer)
      : folder_(std::move(folder)), dialog_(std::move(dialog)), answer_budget_(answer_budget) {}

  host::Outcome select_and_save_image() const;
  host::Outcome get_logo(const std::string& logo) const;
  host::Outcome get_carrousel(const std::vector<std::string>& images) const;
  host::Outcome delete_carrousel(const std::string& image) const;

  // Table entries for the dispatcher, bound to this object (which must outlive them).
  std::vector<host::Command> commands() const;

 private:
  void log_error_over_budget(const std::string& path) const;

  std::string folder_;
  platform::OpenImageDialog dialog_;
  size_t answer_budget_;
};

}  // namespace kiosk::images
