// A body of the service's save or password requests -> the status and text it answers, without
// a socket. Only the protocol's statuses may come out, each with the body form it promises.
#include <cstdlib>

#include "fuzz_input.h"
#include "request_bodies.h"

namespace {

using namespace kiosk::config_service;
using Json = nlohmann::ordered_json;

void check_refusal(const Problem& refused) {
  const Json body = answer_body(refused);
  switch (refused.status) {
    case 400:  // {"message": ["<key> est obligatoire", ...]}
      if (!body.is_object() || !body.at("message").is_array() || body.at("message").empty()) std::abort();
      return;
    case 406:
    case 415:
      if (!body.is_string() || body.get_ref<const std::string&>().empty()) std::abort();
      return;
    default: std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body = kiosk::fuzzing::expand_input(data, size);
  if (body.size() > 1024 * 1024) return 0;  // the server answers 413 before any of this

  auto object = json_object_body("application/json; charset=utf-8", body);
  if (!object) {
    check_refusal(object.error());
  } else {
    auto record = record_to_save(*object, "borne-1");
    if (!record) {
      check_refusal(record.error());
    } else {
      const Json& saved = *record;
      if (saved.begin().key() != "_id" || saved.size() != 38) std::abort();
      (void)saved.dump();
    }
  }

  auto password = password_request_body("application/json", body);
  if (!password)
    check_refusal(password.error());
  else if (password->password.empty())
    std::abort();
  return 0;
}
