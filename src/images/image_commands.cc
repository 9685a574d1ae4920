#include "images/image_commands.h"

#include <unordered_map>
#include <utility>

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
  std::string name = platform::file_name_of(*chosen);
  // A name the reads would refuse is refused here, before anything is copied (a copy's own
  // temporary name included: the next copy into the folder would remove it as a crash's leftover).
  if (!is_plain_file_name(name) || platform::is_partial_file_name(name))
    return fail(copy_failed + "le nom « " + name +
                " » ne peut pas être relu dans le dossier des images ; renommez le fichier");
  // Also a file already in the folder: the page would only be refused it when it reads it back.
  if (platform::file_size_hint(*chosen) > kLargestImage) return fail(copy_failed + too_large_text(*chosen));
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
  // Written directly into one buffer sized up front: the Base64 alphabet needs no JSON
  // escaping, and answers reach tens of MB. A name repeated in the list is read once and its
  // text copied from its first place; the pictures' texts together stay within the answer's
  // budget (a saved list may hold one name tens of thousands of times), past which a place
  // stays empty. A file that changes size meanwhile only costs a larger buffer.
  struct Place {
    size_t offset = 0;
    size_t length = 0;
    bool budget_logged = false;
  };
  std::unordered_map<std::string_view, Place> first_places;
  size_t expected = 2 + 3 * images.size();
  size_t planned = 0;
  for (const std::string& name : images) {
    uint64_t size = is_plain_file_name(name) ? platform::file_size_hint(folder_ + name) : 0;
    size_t length = size > kLargestImage ? 0 : base64_length(static_cast<size_t>(size));
    if (length > answer_budget_ - planned) break;
    planned += length;
  }
  expected += planned;
  std::string json;
  json.reserve(expected);
  platform::advise_large_buffer(json.data(), json.capacity());
  size_t texts = 0;  // Base64 characters in the answer so far
  json += '[';
  for (const std::string& name : images) {
    if (json.size() > 1) json += ',';
    json += '"';
    auto [place, first] = first_places.try_emplace(name);
    if (first) {
      platform::Result<std::string> read = read_image(folder_, name);
      if (!read) {
        // The path alone whatever the cause, but a refused size says why.
        std::string path = folder_ + name;
        platform::log_error("Impossible de trouver l'image : " +
                            (platform::is_too_large(read.error()) ? too_large_text(path) : path));
      } else if (base64_length(read->size()) <= answer_budget_ - texts) {
        place->second = {json.size(), base64_length(read->size())};
        append_base64(json, *read);
        texts += place->second.length;
      } else {
        place->second.budget_logged = true;
        log_error_over_budget(folder_ + name);
      }
    } else if (place->second.length > answer_budget_ - texts) {
      if (!std::exchange(place->second.budget_logged, true)) log_error_over_budget(folder_ + name);
    } else {
      json.append(json, place->second.offset, place->second.length);
      texts += place->second.length;
    }
    json += '"';
  }
  json += ']';
  return Outcome::encoded(std::move(json));
}

void ImageCommands::log_error_over_budget(const std::string& path) const {
  platform::log_error("Impossible de trouver l'image : " + path +
                      " : les images de la liste dépassent ensemble la taille maximale d'une réponse (" +
                      std::to_string(answer_budget_ >> 20) + " Mo)");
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
