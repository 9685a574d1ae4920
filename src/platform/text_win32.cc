// Windows only: shared by the *_win32.cc backends.
#include <windows.h>

#include "platform/text_win32.h"

namespace kiosk::platform {

std::wstring widen(const std::string& utf8) {
  // The conversion call fails on a zero length, so empty text returns early.
  if (utf8.empty()) return {};
  // Without an output buffer this call only measures; the explicit length adds no terminator, so
  // "é" (2 bytes) gives 1.
  int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string narrow(const std::wstring& utf16) {
  if (utf16.empty()) return {};
  // Measured in bytes, since one UTF-16 unit can need three, as "€" does.
  int size =
      ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace kiosk::platform
