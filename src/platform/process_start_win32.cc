// Windows backend of process_start.h (built only on Windows).
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line_win32.h"
#include "platform/process_start.h"
#include "platform/system_error.h"
#include "platform/text_win32.h"

namespace kiosk::platform {
namespace {

// Backslashes are doubled only before a quote (and before the closing quote).
void append_quoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  for (auto it = arg.begin();; ++it) {
    size_t backslashes = 0;
    while (it != arg.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == arg.end()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line += *it;
  }
  line += L'"';
}

}  // namespace

std::wstring command_line(const std::string& program, const std::vector<std::string>& args) {
  std::wstring line;
  append_quoted(line, widen(program));
  for (const std::string& arg : args) {
    line += L' ';
    append_quoted(line, widen(arg));
  }
  return line;
}

namespace {

Error last_failure() {
  return system_failure(std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
}

// The program's full path. A bare name is looked for in the system folder, then in the folders
// PATH names by absolute paths, never in the program's own folder or the current folder (the
// installation folder, where anyone who can drop a file would otherwise choose what runs).
Result<std::wstring> locate(const std::string& program) {
  std::wstring name = widen(program);
  if (name.find_first_of(L"\\/:") != std::wstring::npos) return name;
  std::wstring folders(MAX_PATH, L'\0');
  UINT length = ::GetSystemDirectoryW(folders.data(), MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return last_failure();
  folders.resize(length);
  if (const wchar_t* path = ::_wgetenv(L"PATH")) {
    std::wstring_view rest = path;
    while (!rest.empty()) {
      size_t end = rest.find(L';');
      std::wstring_view folder = rest.substr(0, end);
      rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
      bool absolute = folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
      if (absolute || folder.starts_with(L"\\\\")) folders.append(L";").append(folder);
    }
  }
  std::wstring found(32768, L'\0');
  DWORD size =
      ::SearchPathW(folders.c_str(), name.c_str(), L".exe", static_cast<DWORD>(found.size()), found.data(), nullptr);
  if (size == 0 || size >= found.size()) return last_failure();
  found.resize(size);
  return found;
}

// Copies of the standard streams that the started program may inherit, and nothing else of
// ours: the list a PROC_THREAD_ATTRIBUTE_HANDLE_LIST names. Closed when the scope ends.
class InheritedStreams {
 public:
  InheritedStreams() {
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
      HANDLE stream = ::GetStdHandle(which);
      HANDLE copy = nullptr;
      if (stream && stream != INVALID_HANDLE_VALUE &&
          ::DuplicateHandle(::GetCurrentProcess(), stream, ::GetCurrentProcess(), &copy, 0, TRUE,
                            DUPLICATE_SAME_ACCESS)) {
        streams_.push_back(copy);
      } else {
        copy = nullptr;
      }
      by_stream_.push_back(copy);
    }
  }
  ~InheritedStreams() {
    for (HANDLE copy : streams_) ::CloseHandle(copy);
  }
  InheritedStreams(const InheritedStreams&) = delete;
  InheritedStreams& operator=(const InheritedStreams&) = delete;

  HANDLE input() const { return by_stream_[0]; }
  HANDLE output() const { return by_stream_[1]; }
  HANDLE error() const { return by_stream_[2]; }
  std::vector<HANDLE>& list() { return streams_; }

 private:
  std::vector<HANDLE> streams_;
  std::vector<HANDLE> by_stream_;
};

}  // namespace

Result<long> start_detached(const std::string& program, const std::vector<std::string>& args,
                            const std::string& folder) {
  Result<std::wstring> located = locate(program);
  if (!located) return located.error();
  std::wstring line = command_line(program, args);

  // The standard streams are handed over as they are, so the program's output joins ours;
  // no other handle of ours goes with it.
  InheritedStreams streams;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  std::vector<char> attributes;
  bool inherit = !streams.list().empty();
  if (inherit) {
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = streams.input();
    startup.StartupInfo.hStdOutput = streams.output();
    startup.StartupInfo.hStdError = streams.error();
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributes.resize(size);
    startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (!::InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size)) return last_failure();
    if (!::UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                     streams.list().data(), streams.list().size() * sizeof(HANDLE), nullptr, nullptr)) {
      Error error = last_failure();
      ::DeleteProcThreadAttributeList(startup.lpAttributeList);
      return error;
    }
  }
  // A console program (PowerShell) gets no console window over the kiosk's.
  DWORD flags = CREATE_NO_WINDOW | (inherit ? EXTENDED_STARTUPINFO_PRESENT : 0);
  PROCESS_INFORMATION process{};
  std::wstring start_folder = widen(folder);
  BOOL started = ::CreateProcessW(located->c_str(), line.data(), nullptr, nullptr, inherit, flags, nullptr,
                                  folder.empty() ? nullptr : start_folder.c_str(), &startup.StartupInfo, &process);
  DWORD code = started ? 0 : ::GetLastError();
  if (inherit) ::DeleteProcThreadAttributeList(startup.lpAttributeList);
  if (!started) return system_failure(std::error_code(static_cast<int>(code), std::system_category()));
  // Released at once: the program runs on and is never waited for.
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<long>(process.dwProcessId);
}

}  // namespace kiosk::platform
