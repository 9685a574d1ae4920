// Test help for the Windows backends: whether the tests run under wine, and the system texts
// the tests expect. Wine words its system texts its own way ("File not found." where an
// English Windows says "The system cannot find the file specified."); the numbers, the
// " (os error N)" form and the behaviour behind them are the same, and that is what is checked.
#pragma once
#include <windows.h>

#include <string>

namespace kiosk::platform::test_support {

inline bool under_wine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// system_error_text(code) as an English Windows gives it, or as wine gives it.
inline std::string expected_system_text(DWORD code) {
  struct Text {
    DWORD code;
    const char* windows;
    const char* wine;
  };
  static const Text kTexts[] = {
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.", "File not found."},
      {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.", "Path not found."},
      {ERROR_ACCESS_DENIED, "Access is denied.", "Access denied."},
      {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process.",
       "Sharing violation."},
      {ERROR_MOD_NOT_FOUND, "The specified module could not be found.", "Module not found."},
  };
  for (const Text& text : kTexts)
    if (text.code == code)
      return std::string(under_wine() ? text.wine : text.windows) + " (os error " + std::to_string(code) + ")";
  return "(no expected text for " + std::to_string(code) + ")";
}

}  // namespace kiosk::platform::test_support
