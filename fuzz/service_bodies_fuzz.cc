// A body of the service's save or password requests -> the status and text it answers, without
// a socket. Only the protocol's statuses may come out, each with the body form it promises.
#include <cstdlib>

#include "fuzz_input.h"
#include "request_bodies.h"

namespace {

using namespace kiosk::config_service;
using Json = nlohmann::ordered_json;

void check_refusal(const Refusal& refused) {
  switch (refused.status) {
    case 400:  // {"message": ["<key> est obligatoire", ...]}
      if (!refused.body.is_object() || !refused.body.at("message").is_array() || refused.body.at("message").empty())
        std::abort();
      return;
    case 406:
    case 415:
      if (!refused.body.is_string() || refused.body.get_ref<const std::string&>().empty()) std::abort();
      return;
    default: std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body = kiosk::fuzzing::expand_input(data, size);
  if (body.size() > 1024 * 1024) return 0;  // the server answers 413 before any of this

  auto object = json_object_body("application/json; charset=utf-8", body);
  if (const auto* refused = std::get_if<Refusal>(&object)) {
    check_refusal(*refused);
  } else {
    auto record = record_to_save(std::get<Json>(object), "borne-1");
    if (const auto* refused = std::get_if<Refusal>(&record)) {
      check_refusal(*refused);
    } else {
      const Json& saved = std::get<Json>(record);
      if (saved.begin().key() != "_id" || saved.size() != 38) std::abort();
      (void)saved.dump();
    }
  }

  auto password = password_request_body("application/json", body);
  if (const auto* refused = std::get_if<Refusal>(&password))
    check_refusal(*refused);
  else if (std::get<PasswordRequest>(password).password.empty())
    std::abort();
  return 0;
}
