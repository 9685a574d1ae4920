// Windows backend of memory.h (built only on Windows): large pages need a privilege the
// program does not hold, so the hint does nothing.
#include "platform/memory.h"

namespace kiosk::platform {

void advise_large_buffer(void*, size_t) {}

}  // namespace kiosk::platform
