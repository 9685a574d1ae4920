// Windows backend of dynamic_library.h (built only on Windows).
#include <windows.h>

#include "platform/dynamic_library.h"
#include "platform/error_log.h"
#include "platform/system_error.h"
#include "platform/text_win32.h"

namespace kiosk::platform {
// The payment library is loaded as "resources\NepPosDLL64.dll", relative to the current folder
// (the installation folder), with no flags so the system's standard search order applies.
Result<DynamicLibrary> DynamicLibrary::load(const std::string& path) {
  // No critical-error message box on a kiosk with nobody to click it; the previous mode is
  // put back whatever happens.
  DWORD previous_mode = 0;
  BOOL mode_set = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_mode);
  HMODULE module = ::LoadLibraryExW(widen(path).c_str(), nullptr, 0);
  DWORD code = module ? 0 : ::GetLastError();
  if (mode_set) ::SetThreadErrorMode(previous_mode, nullptr);
  if (!module) {
    // The code is not shown to the user, but logged: 126 for a file or a dependency missing,
    // 193 for a library of another architecture (a 32-bit one) or not a library at all.
    if (code != 0) log_error("LoadLibraryExW(" + path + ") : " + system_error_text(static_cast<int>(code)));
    return Error{code != 0 ? "LoadLibraryExW failed" : "LoadLibraryExW failed, but system did not report the error",
                 code != 0 ? std::error_code(static_cast<int>(code), std::system_category()) : std::error_code()};
  }
  return DynamicLibrary(reinterpret_cast<void*>(module));
}

DynamicLibrary::RawEntry DynamicLibrary::raw_symbol(const char* name) const {
  if (!handle_) return nullptr;
  return reinterpret_cast<RawEntry>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void DynamicLibrary::unload() {
  if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
}

}  // namespace kiosk::platform
