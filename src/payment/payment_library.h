// One loaded instance of the payment vendor's library: its eight entries, the connection it
// opens to the terminal, and the messages made through it. Dropping it frees every message
// still alive, closes an open connection, then unloads the library, on every path.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "payment/nep_api.h"
#include "platform/dynamic_library.h"
#include "platform/paths.h"
#include "platform/result.h"

namespace kiosk::payment {

// Where the library is looked for: a path relative to the current folder, as installed.
std::string payment_library_path(const platform::Paths& paths);

class PaymentLibrary {
 public:
  // Loads the library at `path` and resolves its eight entries, in a fixed order, before any
  // is called. A failure's text is the one the user sees.
  static platform::Result<PaymentLibrary> load(const std::string& path);

  PaymentLibrary(PaymentLibrary&& other) noexcept;
  PaymentLibrary& operator=(PaymentLibrary&&) = delete;
  ~PaymentLibrary();

  // Opens the connection; a result above 0 means it is open (and will be closed on drop).
  std::int32_t init(const char* terminal_address);
  // The calls below are made only while the connection is open.
  nep::Message create_message();
  void free_message(nep::Message message);
  void set_field(nep::Message message, const char* name, const char* value);
  std::int32_t send(nep::Message message);
  std::int32_t receive(nep::Message message, std::int32_t wait_limit);
  // A copy of the field of the latest message received into `message`; nothing when absent.
  std::optional<std::string> field(nep::Message message, const char* name);

 private:
  struct Entries {
    nep::InitNepLibFn* init = nullptr;
    nep::CreateNepMessageFn* create_message = nullptr;
    nep::FreeNepMessageFn* free_message = nullptr;
    nep::SendNepMessageFn* send = nullptr;
    nep::ReceiveNepMessageFn* receive = nullptr;
    nep::SetNepFieldFn* set_field = nullptr;
    nep::GetNepFieldFn* get_field = nullptr;
    nep::CloseNepLibFn* close = nullptr;
  };
  PaymentLibrary(platform::DynamicLibrary module, Entries entries) : module_(std::move(module)), entries_(entries) {}

  platform::DynamicLibrary module_;  // declared first: unloaded last
  Entries entries_;
  bool connected_ = false;
  std::vector<nep::Message> live_messages_;  // created and not freed yet, in creation order
};

}  // namespace kiosk::payment
