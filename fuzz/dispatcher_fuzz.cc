// One posted message -> one reply, through the dispatcher with a table of fake commands of the
// real shapes. Every answer must be valid JSON addressed to one of the message's functions.
#include <nlohmann/json.hpp>

#include <cstdlib>

#include "fuzz_input.h"
#include "host/dispatcher.h"

namespace {

using namespace kiosk::host;

const Dispatcher& dispatcher() {
  static const Dispatcher instance{CommandTable{
      {"get_logo", {{"logo", ArgType::Text}}, [](const Args& a) { return Outcome::text(a.text("logo")); }},
      {"get_carrousel",
       {{"images", ArgType::TextList}},
       [](const Args& a) { return Outcome::text_list(a.list("images")); }},
      {"delete_carrousel", {{"image", ArgType::Text}}, [](const Args& a) { return Outcome::failure(a.text("image")); }},
      {"select_and_save_image", {}, [](const Args&) { return Outcome::failure("Pas de fichier sélectionné"); }},
      {"test_ticket", {{"data", ArgType::TextList}}, [](const Args&) { return Outcome::null(); }},
      {"test_tpe",
       {{"urlNepting", ArgType::Text}, {"merchantCode", ArgType::Text}, {"ipTpe", ArgType::Text}},
       [](const Args& a) { return Outcome::text(a.text("urlNepting") + a.text("merchantCode") + a.text("ipTpe")); }},
      {"quit", {}, [](const Args&) { return Outcome::null(); }, false},
  }};
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string message = kiosk::fuzzing::expand_input(data, size);
  const Reply reply = dispatcher().dispatch(message);
  if (const auto* answer = std::get_if<Answer>(&reply)) {
    if (!nlohmann::json::accept(answer->json)) std::abort();
    // The function answered must be one the message named.
    const auto call = nlohmann::json::parse(message);
    if (call.value("callback", -1.0) != answer->function_id && call.value("error", -1.0) != answer->function_id)
      std::abort();
  } else if (const auto* unreadable = std::get_if<Unreadable>(&reply)) {
    if (unreadable->error.empty()) std::abort();
  }
  return 0;
}
