#include <dlfcn.h>

#include "platform/dynamic_library.h"

namespace kiosk::platform {

void restrict_library_search() {}

Result<DynamicLibrary> DynamicLibrary::load(const std::string& path) {
  ::dlerror();  // forget any earlier failure
  // RTLD_LOCAL: the library's own symbols stay out of the global namespace, so a test can load
  // one after another without them resolving against each other.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = ::dlerror();
    return Error{reason ? std::string("dlopen failed: ") + reason
                        : "dlopen failed, but system did not report the error"};
  }
  return DynamicLibrary(handle);
}

DynamicLibrary::RawEntry DynamicLibrary::raw_symbol(const char* name) const {
  if (!handle_) return nullptr;
  return reinterpret_cast<RawEntry>(::dlsym(handle_, name));
}

void DynamicLibrary::unload() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace kiosk::platform
