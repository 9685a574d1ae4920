/*
 * Logs in to the card terminal with one request message, then polls a single response message
 * until the login response arrives or the cycles run out, acknowledging the messages that come in
 * between. The library object belongs to run_terminal_check and is only borrowed by the exchange,
 * so every early return can leave its messages and connection to the destructor. The connection
 * must open before any message is created. Failures go through one helper that logs the text and
 * answers the same text.
 */
#include "payment/terminal_check.h"

#include <optional>
#include <string_view>

#include "payment/library_text.h"
#include "payment/payment_library.h"
#include "platform/error_log.h"

namespace kiosk::payment {
namespace {

using namespace std::chrono_literals;
using host::Outcome;

constexpr std::int32_t kWaitLimit = 2000;
constexpr int kMaxCycles = 60;  // with the pause below: the 30 seconds the time-out text names
// 60 pauses of 500 ms make 30,000 ms; time spent inside the library's send and receive calls is
// not part of that sum.
constexpr auto kCyclePause = 500ms;
constexpr std::string_view kLoginResponse = "PosResponse";

Outcome fail(const std::string& text) {
  platform::log_error(text);
  return Outcome::failure(text);
}

std::string result_text(std::string_view prefix, std::int32_t result) {
  return std::string(prefix) + std::to_string(result);
}

Outcome send_failure(std::int32_t result) {
  return fail(result_text("Impossible d'envoyer une requête au TPE. Résultat obtenu : ", result));
}

Outcome receive_failure(std::int32_t result) {
  return fail(result_text("Impossible de recevoir une réponse du TPE. Résultat obtenu : ", result));
}

// The exchange proper. The caller drops the library after any return, which frees the
// messages still alive, closes the connection if it opened, and unloads, in that order.
Outcome exchange(PaymentLibrary& library, const TerminalCheckInput& input, const Pause& pause) {
  // A text holding a NUL gives nothing here. Checking the address before init means this failure
  // leaves no connection to close.
  std::optional<std::string> address = library_string(input.ip_tpe);
  if (!address) return fail("Impossible de créer le CString à partir de l'adresse du TPE");
  std::int32_t opened = library.init(address->c_str());
  // 0 is a failure just like a negative result; only 1 and above count as open.
  if (opened <= 0)
    return fail(result_text("Impossible d'établir une connexion avec le TPE. Résultat obtenu : ", opened));

  // The request is created before the response, and both exist before the two texts below are
  // checked, so a failure there returns with two live messages for the destructor to free.
  nep::Message request = library.create_message();
  nep::Message response = library.create_message();

  std::optional<std::string> url = library_string(input.url_nepting);
  if (!url) return fail("Impossible de créer le CString à partir de l'url Nepting");
  std::optional<std::string> merchant = library_string(input.merchant_code);
  if (!merchant) return fail("Impossible de créer le CString à partir du Merchant Code");

  library.set_field(request, "MESSAGE_NAME", "PosRequest");
  library.set_field(request, "MESSAGE_TYPE", "Login");
  library.set_field(request, "MESSAGE_ID", "1");
  library.set_field(request, "WEB_SERVICE_URL", url->c_str());
  library.set_field(request, "MERCHANT_CODE", merchant->c_str());
  library.set_field(request, "POS_NUMBER", "1");
  library.set_field(request, "TERMINAL_TYPE", "22");
  library.set_field(request, "UPDATE_ACTIVATED", "0");
  // A send must give more than 0, whereas a receive fails only below 0.
  if (std::int32_t sent = library.send(request); sent <= 0) return send_failure(sent);

  std::string last_name;
  std::int32_t received = library.receive(response, kWaitLimit);
  if (received < 0) return receive_failure(received);
  // After the first wait, a result of 0 means nothing arrived: the handle is not read.
  if (received > 0) {
    if (auto name = library.field(response, "MESSAGE_NAME")) last_name = *name;
  }

  // If the first wait already brought the login response, the body never runs: no pause and no
  // acknowledgement.
  for (int cycle = 0; last_name != kLoginResponse; ++cycle) {
    // Checked before the pause, so exactly 60 cycles run. A login response received in the 60th
    // still succeeds, because the loop condition is tested first.
    if (cycle == kMaxCycles)
      return fail("Délai de 30 secondes écoulées pour la connexion. Nom du dernier message reçu : " + last_name);
    pause(kCyclePause);

    // Only presence counts, so an empty TEXT is still acknowledged with 1.
    bool has_text = library.field(response, "TEXT").has_value();
    std::optional<std::string> no_ack = library.field(response, "NO_ACK");
    // An absent field also differs from "1", so silence means acknowledge; so do "01" and an empty
    // value.
    if (no_ack != "1") {
      nep::Message ack = library.create_message();
      library.set_field(ack, "MESSAGE_NAME", "EftResponse");
      library.set_field(ack, "MESSAGE_TYPE", "PosDisplay");
      library.set_field(ack, "MESSAGE_ID", "1");
      library.set_field(ack, "GLOBAL_STATUS", has_text ? "1" : "4");
      if (std::int32_t sent = library.send(ack); sent <= 0) return send_failure(sent);
      // Freed in its own cycle, otherwise up to 60 acknowledgements would stay alive until the
      // library is dropped.
      library.free_message(ack);
    }

    received = library.receive(response, kWaitLimit);
    if (received < 0) return receive_failure(received);
    // Unlike after the first wait, the name is read here even when the result is 0. A message
    // without a name keeps the previous one, which the time-out text then reports.
    if (auto name = library.field(response, "MESSAGE_NAME")) last_name = *name;
  }

  std::optional<std::string> status = library.field(response, "GLOBAL_STATUS");
  bool has_token = library.field(response, "TOKEN").has_value();
  // An absent status fails the comparison too and ends the text with nothing after the colon;
  // status 1 without a token ends it with 1.
  if (status != "1" || !has_token)
    return fail("Statut du message du TPE incorrect. Résultat obtenu : " + status.value_or(""));

  // A copy, made before anything is freed or unloaded.
  std::string label = library.field(response, "MERCHANT_LABEL").value_or("");
  return Outcome::text(label);
}

}  // namespace

Outcome run_terminal_check(const std::string& library_path, const TerminalCheckInput& input, const Pause& pause) {
  // This local owns the loaded library. Its destructor runs once the outcome has been built, so
  // nothing in the outcome may point into library memory.
  platform::Result<PaymentLibrary> library = PaymentLibrary::load(library_path);
  if (!library) return fail(library.error().text);
  return exchange(*library, input, pause);
}

}  // namespace kiosk::payment
