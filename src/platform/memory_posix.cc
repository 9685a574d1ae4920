#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/memory.h"

namespace kiosk::platform {

void advise_large_buffer(void* start, size_t size) {
  constexpr size_t kWorthIt = 4u << 20;  // below this, a few hundred faults cost nothing
  if (size < kWorthIt) return;
  uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  uintptr_t begin = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(start) + size) & ~(page - 1);
  // Failure (no huge pages on this system) leaves ordinary pages, which work the same.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace kiosk::platform
