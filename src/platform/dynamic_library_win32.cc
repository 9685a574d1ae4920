// Windows backend of dynamic_library.h (built only on Windows).
#include <windows.h>

#include "platform/dynamic_library.h"
#include "platform/error_log.h"
#include "platform/system_error.h"
#include "platform/text_win32.h"

namespace kiosk::platform {

void restrict_library_search() {
  // The program's folder, System32 and folders added on purpose; never the current folder nor PATH.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

// The payment library is loaded by its full path (the resources folder beside the program), and
// its own dependencies are looked for beside it and in System32 only: neither the current
// folder nor PATH can offer one.
Result<DynamicLibrary> DynamicLibrary::load(const std::string& path) {
  std::wstring wide = widen(path);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';  // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR wants a full path, in the system's form
  // No critical-error message box on a kiosk with nobody to click it; the previous mode is
  // put back whatever happens.
  DWORD previous_mode = 0;
  BOOL mode_set = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_mode);
  HMODULE module =
      ::LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  DWORD code = module ? 0 : ::GetLastError();
  if (mode_set) ::SetThreadErrorMode(previous_mode, nullptr);
  if (!module) {
    // The code is not shown to the user, but logged: 126 for a file or a dependency missing,
    // 193 for a library of another architecture (a 32-bit one) or not a library at all, 87 for
    // a path that is not a full one.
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
