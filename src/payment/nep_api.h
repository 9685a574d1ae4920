// The C interface of the payment vendor's library: the eight exported functions as we call
// them. Shared by the binding and by our terminal simulator, which checks its exports against it.
#pragma once
#include <cstdint>

namespace kiosk::payment::nep {

// Opaque, owned by the library; we only hand it back.
using Message = void*;

extern "C" {
using InitNepLibFn = std::int32_t(const char* terminal_address);
using CreateNepMessageFn = Message();
using FreeNepMessageFn = std::int32_t(Message message);
using SendNepMessageFn = std::int32_t(Message message);
using ReceiveNepMessageFn = std::int32_t(Message message, std::int32_t wait_limit);
using SetNepFieldFn = std::int32_t(Message message, const char* name, const char* value);
// The text is owned by the library and lives until its next call; null: no such field.
using GetNepFieldFn = const char*(Message message, const char* name);
using CloseNepLibFn = std::int32_t();
}

}  // namespace kiosk::payment::nep
