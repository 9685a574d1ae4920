// Windows backend of dynamic_library.h, for the Windows port (not built on Linux).
#ifdef _WIN32
#include <windows.h>

#include "platform/dynamic_library.h"

namespace kiosk::platform {
namespace {

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

}  // namespace

// The payment library is loaded as "resources\NepPosDLL64.dll", relative to the current folder
// (the installation folder), with no flags so the system's standard search order applies.
DynamicLibrary DynamicLibrary::load(const std::string& path, std::string& error) {
  // No critical-error message box on a kiosk with nobody to click it; the previous mode is
  // put back whatever happens.
  DWORD previous_mode = 0;
  BOOL mode_set = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_mode);
  HMODULE module = ::LoadLibraryExW(widen(path).c_str(), nullptr, 0);
  DWORD code = module ? 0 : ::GetLastError();
  if (mode_set) ::SetThreadErrorMode(previous_mode, nullptr);
  if (!module) {
    // The code itself is not shown to the user.
    error = code != 0 ? "LoadLibraryExW failed" : "LoadLibraryExW failed, but system did not report the error";
    return {};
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
#endif  // _WIN32
