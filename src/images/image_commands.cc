#include "images/image_commands.h"

#include "images/base64.h"
#include "images/image_name.h"
#include "platform/error_log.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/system_error.h"

namespace kiosk::images {
namespace {

using host::Outcome;

// Reads one image of the folder; a name that fails the check reads as a missing file.
platform::Result<std::string> read_image(const std::string& folder, const std::string& name) {
  // A file being written, or left by a crash, is no picture.
  if (!is_plain_file_name(name) || platform::is_partial_file_name(name))
    return platform::system_failure(platform::file_not_found());
  return platform::read_whole_file(folder + name, platform::Links::Refuse, kLargestImage);
}

// The end of a failure text: the system's, or the refusal of a file too large (named `shown`).
std::string reason(const platform::Error& error, std::string_view shown) {
  return platform::is_too_large(error) ? too_large_text(shown) : error.text;
}

Outcome fail(const std::string& text) {
  platform::log_error(text);
  return Outcome::failure(text);
}

}  // namespace

std::string too_large_text(std::string_view shown) {
  return std::string(shown) + " dépasse la taille maximale d'une image (" + std::to_string(kLargestImage >> 20) +
         " Mo)";
}

Outcome ImageCommands::select_and_save_image() const {
  std::optional<std::string> chosen = dialog_();
  if (!chosen) return fail("Pas de fichier sélectionné");
  const std::string copy_failed = "Problème lors de la copie du fichier : ";
  // Also a file already in the folder: the page would only be refused it when it reads it back.
  if (platform::file_size_hint(*chosen) > kLargestImage) return fail(copy_failed + too_large_text(*chosen));
  std::string name = platform::file_name_of(*chosen);
  // The next copy into the folder would remove it as a crash's leftover.
  if (platform::is_partial_file_name(name))
    return fail(copy_failed + platform::system_failure(platform::invalid_file_name()).text);
  std::string destination = folder_ + name;
  if (*chosen != destination) {
    if (auto copied = platform::copy_file_replacing(*chosen, destination, kLargestImage); !copied)
      return fail(copy_failed + reason(copied.error(), *chosen));
  }
  return Outcome::text(name);
}

Outcome ImageCommands::get_logo(const std::string& logo) const {
  platform::Result<std::string> read = read_image(folder_, logo);
  if (!read) return fail("Error reading image : " + reason(read.error(), logo));
  std::string json;
  json.reserve(base64_length(read->size()) + 2);
  json += '"';
  append_base64(json, *read);
  json += '"';
  return Outcome::encoded(std::move(json));
}

Outcome ImageCommands::get_carrousel(const std::vector<std::string>& images) const {
  // Written directly into one buffer sized from the files up front: the Base64 alphabet needs
  // no JSON escaping, and answers reach tens of MB. A file that changes size meanwhile only
  // costs a larger buffer; one too large to be read takes no room.
  size_t expected = 2;
  for (const std::string& name : images) {
    uint64_t size = is_plain_file_name(name) ? platform::file_size_hint(folder_ + name) : 0;
    if (size > kLargestImage) size = 0;
    expected += base64_length(static_cast<size_t>(size)) + 3;
  }
  std::string json;
  json.reserve(expected);
  platform::advise_large_buffer(json.data(), json.capacity());
  json += '[';
  for (const std::string& name : images) {
    if (json.size() > 1) json += ',';
    json += '"';
    platform::Result<std::string> read = read_image(folder_, name);
    if (!read) {
      // The path alone whatever the cause, but a refused size says why.
      std::string path = folder_ + name;
      platform::log_error("Impossible de trouver l'image : " +
                          (platform::is_too_large(read.error()) ? too_large_text(path) : path));
    } else {
      append_base64(json, *read);
    }
    json += '"';
  }
  json += ']';
  return Outcome::encoded(std::move(json));
}

Outcome ImageCommands::delete_carrousel(const std::string& image) const {
  if (!is_plain_file_name(image)) return Outcome::null();
  std::string path = folder_ + image;
  if (!platform::path_exists(path)) return Outcome::null();
  if (auto deleted = platform::delete_file(path); !deleted)
    return fail("Impossible de supprimer l'image : " + deleted.error().text);
  return Outcome::null();
}

std::vector<host::Command> ImageCommands::commands() const {
  using host::ArgType;
  using host::Runs;
  // Reads and deletes can block on the disk; the dialog belongs to the UI thread.
  return {
      {.name = "get_logo",
       .args = {{"logo", ArgType::Text}},
       .run = [this](const host::Args& a) { return get_logo(a.text("logo")); },
       .runs = Runs::Worker},
      {.name = "get_carrousel",
       .args = {{"images", ArgType::TextList}},
       .run = [this](const host::Args& a) { return get_carrousel(a.list("images")); },
       .runs = Runs::Worker,
       .cannot_block = [](const host::Args& a) { return a.list("images").empty(); }},
      {.name = "delete_carrousel",
       .args = {{"image", ArgType::Text}},
       .run = [this](const host::Args& a) { return delete_carrousel(a.text("image")); },
       .runs = Runs::Worker},
      {.name = "select_and_save_image",
       .run = [this](const host::Args&) { return select_and_save_image(); },
       .runs = Runs::UiThread},
  };
}

}  // namespace kiosk::images
