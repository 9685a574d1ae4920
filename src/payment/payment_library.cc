/*
 * Binds the vendor library at run time and ties its connection and messages to one object's
 * lifetime. Loading resolves every entry before an object exists, so the other methods can call
 * through the pointers without checking them. Those methods forward to the library while keeping
 * two records, whether the connection is open and which messages are alive, and the destructor
 * uses both to decide what to release.
 */
#include "payment/payment_library.h"

#include <algorithm>
#include <utility>

#include "payment/library_text.h"

namespace kiosk::payment {
namespace {

#ifdef _WIN32
constexpr char kLibraryFileName[] = "NepPosDLL64.dll";
#else
constexpr char kLibraryFileName[] = "libNepPosDLL64.so";
#endif

// Looks up one entry; `reported` is the name the failure text gives, which for one entry
// differs from the exported name.
template <typename Fn>
bool resolve(const platform::DynamicLibrary& module, const char* name, const char* reported, Fn*& entry,
             std::string& missing) {
  // The function type comes from the pointer passed in as `entry`, so each symbol gets the
  // signature of its field in Entries.
  entry = module.symbol<Fn>(name);
  if (!entry) missing = reported;
  return entry != nullptr;
}

}  // namespace

std::string payment_library_path(const platform::Paths& paths) { return paths.resources_folder + kLibraryFileName; }

platform::Result<PaymentLibrary> PaymentLibrary::load(const std::string& path) {
  platform::Result<platform::DynamicLibrary> loaded = platform::DynamicLibrary::load(path);
  if (!loaded) return platform::Error{"Erreur lors du chargement de la dll : " + loaded.error().text};
  platform::DynamicLibrary module = std::move(loaded).value();
  Entries e;
  std::string missing;
  // The && chain stops at the first entry not found, so `missing` holds that one name. If both
  // SendNepMessage and GetNepField were absent, the text would name SendNepMessage.
  bool resolved = resolve(module, "InitNepLib", "InitNepLib", e.init, missing) &&
                  resolve(module, "CreateNepMessage", "CreateNepMessage", e.create_message, missing) &&
                  resolve(module, "FreeNepMessage", "FreeNepMessage", e.free_message, missing) &&
                  resolve(module, "SendNepMessage", "SendNepMessage", e.send, missing) &&
                  resolve(module, "ReceiveNepMessage", "ReceiveNepMessage", e.receive, missing) &&
                  resolve(module, "SetNepField", "SetNepField", e.set_field, missing) &&
                  resolve(module, "GetNepField", "GetNepField", e.get_field, missing) &&
                  resolve(module, "CloseNepLib", "closeNepLib", e.close, missing);
  if (!resolved) return platform::Error{"Impossible de trouver la fonction " + missing};  // unloads, nothing called
  return PaymentLibrary(std::move(module), e);
}

// The source keeps its copied entry pointers but ends up with no connection and no messages, so
// its destructor makes no library call. Without that, returning from load() or moving the object
// later could close the connection and free messages twice.
PaymentLibrary::PaymentLibrary(PaymentLibrary&& other) noexcept
    : module_(std::move(other.module_)),
      entries_(other.entries_),
      connected_(std::exchange(other.connected_, false)),
      live_messages_(std::move(other.live_messages_)) {
  other.live_messages_.clear();
}

PaymentLibrary::~PaymentLibrary() {
  // Messages before the connection, the connection before the library.
  for (nep::Message message : live_messages_) entries_.free_message(message);
  live_messages_.clear();
  if (connected_) entries_.close();
  connected_ = false;
}

std::int32_t PaymentLibrary::init(const char* terminal_address) {
  std::int32_t result = entries_.init(terminal_address);
  // A result of 1 marks the connection open; 0 or a negative result leaves it closed, and the
  // destructor then skips the close call.
  connected_ = result > 0;
  return result;
}

nep::Message PaymentLibrary::create_message() {
  nep::Message message = entries_.create_message();
  // Recorded so that the destructor frees it if the caller returns early.
  live_messages_.push_back(message);
  return message;
}

void PaymentLibrary::free_message(nep::Message message) {
  auto it = std::find(live_messages_.begin(), live_messages_.end(), message);
  // A message already freed, or not made through this object, is ignored, so a second call does
  // not reach the library.
  if (it == live_messages_.end()) return;
  live_messages_.erase(it);
  entries_.free_message(message);
}

void PaymentLibrary::set_field(nep::Message message, const char* name, const char* value) {
  // The library's status code is not passed on to the caller.
  entries_.set_field(message, name, value);
}

std::int32_t PaymentLibrary::send(nep::Message message) { return entries_.send(message); }

std::int32_t PaymentLibrary::receive(nep::Message message, std::int32_t wait_limit) {
  return entries_.receive(message, wait_limit);
}

std::optional<std::string> PaymentLibrary::field(nep::Message message, const char* name) {
  // Copied before returning, because the library's text lasts only until its next call.
  return text_from_library(entries_.get_field(message, name));
}

}  // namespace kiosk::payment
