// A shared library loaded at run time, unloaded when its owner drops it, with typed lookup
// of its entries. One backend per platform: dynamic_library_posix.cc (dlopen), dynamic_library_win32.cc.
#pragma once
#include <string>
#include <utility>

#include "platform/result.h"

namespace kiosk::platform {

// Windows: from now on, libraries the process loads by name are looked for only in the
// program's folder and the system folder, never in the current folder nor along PATH. Called
// once at start. Elsewhere nothing to do.
void restrict_library_search();

class DynamicLibrary {
 public:
  // Loads the library at `path`. Windows: a full path, the library's own dependencies looked
  // for beside it and in the system folder only. Elsewhere relative paths follow the system's
  // rules. A failure's text is the loader's description of what went wrong.
  static Result<DynamicLibrary> load(const std::string& path);

  DynamicLibrary() = default;
  DynamicLibrary(DynamicLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
      unload();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  ~DynamicLibrary() { unload(); }

  bool loaded() const { return handle_ != nullptr; }

  // The exported entry `name` as a pointer to function type `Fn`; null when it is missing.
  template <typename Fn>
  Fn* symbol(const char* name) const {
    return reinterpret_cast<Fn*>(raw_symbol(name));
  }

  // Unloads now (a failure to unload is not reported); the object then holds nothing.
  void unload();

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  using RawEntry = void (*)();
  RawEntry raw_symbol(const char* name) const;

  void* handle_ = nullptr;
};

}  // namespace kiosk::platform
