// The eight entries of the vendor library, forwarding to the simulated terminal. A build
// variant may leave one out (KIOSK_SIMULATOR_OMIT_<name>) to test a library that lacks it.
#include <cstdint>
#include <exception>
#include <type_traits>

#include "payment/nep_api.h"
#include "terminal.h"

#ifdef _WIN32
#define KIOSK_EXPORT extern "C" __declspec(dllexport)
#else
#define KIOSK_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using kiosk::simulator::Terminal;

// Lives from load to unload: dlopen (LoadLibraryW) runs the constructor, dlclose (FreeLibrary)
// the destructor.
Terminal* terminal = nullptr;

// The pointer above is constant-initialised, so nothing resets it after this constructor has run.
// If reading the settings or building the terminal throws a std::exception, it stays null: the
// library still loads, and each entry then answers its fallback.
__attribute__((constructor)) void on_load() {
  try {
    terminal = new Terminal(kiosk::simulator::settings_from_environment());
  } catch (const std::exception&) {
    terminal = nullptr;
  }
}

__attribute__((destructor)) void on_unload() {
  // Deleting the terminal writes the unload line to the call log. When no terminal was built the
  // pointer is null and the delete does nothing.
  delete terminal;
  terminal = nullptr;
}

// Nothing may be thrown across the C boundary; a failure answers `fallback`.
template <typename Result, typename Call>
Result guarded(Result fallback, Call call) {
  if (!terminal) return fallback;
  try {
    return call(*terminal);
  } catch (...) {
    // Catches exceptions of any type, std::bad_alloc among them. What the call had already changed
    // in the terminal stays changed.
    return fallback;
  }
}

}  // namespace

namespace nep = kiosk::payment::nep;

#ifndef KIOSK_SIMULATOR_OMIT_InitNepLib
KIOSK_EXPORT std::int32_t InitNepLib(const char* address) {
  return guarded<std::int32_t>(-1, [&](Terminal& t) { return t.init(address); });
}
// C linkage leaves parameter types out of the symbol name, so a signature that drifted from
// nep_api.h could still be loaded and then called wrongly; this check, repeated for each entry,
// stops the build instead. It sits inside the #ifndef because an omitted entry has no declaration
// to inspect.
static_assert(std::is_same_v<decltype(InitNepLib), nep::InitNepLibFn>);
#endif

#ifndef KIOSK_SIMULATOR_OMIT_CreateNepMessage
KIOSK_EXPORT nep::Message CreateNepMessage() {
  // The result type is spelled out because a bare nullptr fallback would deduce std::nullptr_t.
  return guarded<nep::Message>(nullptr, [&](Terminal& t) { return t.create_message(); });
}
static_assert(std::is_same_v<decltype(CreateNepMessage), nep::CreateNepMessageFn>);
#endif

#ifndef KIOSK_SIMULATOR_OMIT_FreeNepMessage
KIOSK_EXPORT std::int32_t FreeNepMessage(nep::Message message) {
  return guarded<std::int32_t>(-1, [&](Terminal& t) { return t.free_message(message); });
}
static_assert(std::is_same_v<decltype(FreeNepMessage), nep::FreeNepMessageFn>);
#endif

#ifndef KIOSK_SIMULATOR_OMIT_SendNepMessage
KIOSK_EXPORT std::int32_t SendNepMessage(nep::Message message) {
  return guarded<std::int32_t>(-1, [&](Terminal& t) { return t.send(message); });
}
static_assert(std::is_same_v<decltype(SendNepMessage), nep::SendNepMessageFn>);
#endif

#ifndef KIOSK_SIMULATOR_OMIT_ReceiveNepMessage
KIOSK_EXPORT std::int32_t ReceiveNepMessage(nep::Message message, std::int32_t wait_limit) {
  // The limit is only logged by the terminal; how long the call takes comes from the scenario
  // step.
  return guarded<std::int32_t>(-1, [&](Terminal& t) { return t.receive(message, wait_limit); });
}
static_assert(std::is_same_v<decltype(ReceiveNepMessage), nep::ReceiveNepMessageFn>);
#endif

#ifndef KIOSK_SIMULATOR_OMIT_SetNepField
KIOSK_EXPORT std::int32_t SetNepField(nep::Message message, const char* name, const char* value) {
  return guarded<std::int32_t>(-1, [&](Terminal& t) { return t.set_field(message, name, value); });
}
static_assert(std::is_same_v<decltype(SetNepField), nep::SetNepFieldFn>);
#endif

#ifndef KIOSK_SIMULATOR_OMIT_GetNepField
KIOSK_EXPORT const char* GetNepField(nep::Message message, const char* name) {
  // The text belongs to the message, so the caller must copy what it needs before FreeNepMessage,
  // which overwrites it.
  return guarded<const char*>(nullptr, [&](Terminal& t) { return t.get_field(message, name); });
}
static_assert(std::is_same_v<decltype(GetNepField), nep::GetNepFieldFn>);
#endif

#ifndef KIOSK_SIMULATOR_OMIT_CloseNepLib
KIOSK_EXPORT std::int32_t CloseNepLib() {
  return guarded<std::int32_t>(-1, [&](Terminal& t) { return t.close(); });
}
static_assert(std::is_same_v<decltype(CloseNepLib), nep::CloseNepLibFn>);
#endif
