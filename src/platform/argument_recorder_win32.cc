// Test helper for the process-start tests on Windows: writes the arguments it received, as the C
// runtime's parsing gives them back, one per line (UTF-8), to the file that KIOSK_ARGUMENT_RECORD
// names. Written aside and renamed, so the file appears whole. With KIOSK_HANDLE_PROBE (a handle
// number of the starter's: a signalled event), one more line says whether it was inherited; with
// KIOSK_FOLDER_PROBE, one more gives the folder it was started in.
#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <cwchar>
#include <string>

#include "platform/text_win32.h"

int main() {
  const wchar_t* record = ::_wgetenv(L"KIOSK_ARGUMENT_RECORD");
  if (!record) return 2;
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!args) return 3;
  std::string text;
  for (int i = 1; i < count; ++i) text += kiosk::platform::narrow(args[i]) + "\n";
  ::LocalFree(args);
  if (const wchar_t* probe = ::_wgetenv(L"KIOSK_HANDLE_PROBE")) {
    HANDLE event = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::wcstoull(probe, nullptr, 10)));
    text += ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0 ? "handle inherited\n" : "handle not inherited\n";
  }
  if (::_wgetenv(L"KIOSK_FOLDER_PROBE")) {
    std::wstring folder(32768, L'\0');
    folder.resize(::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    text += "folder: " + kiosk::platform::narrow(folder) + "\n";
  }
  std::wstring aside = std::wstring(record) + L".part";
  HANDLE file = ::CreateFileW(aside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 4;
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
  return ::MoveFileExW(aside.c_str(), record, MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}
