// Memory hints for the large buffers of image answers.
#pragma once
#include <cstddef>

namespace kiosk::platform {

// Asks the system to back the pages of a large buffer, not yet written, with huge pages: an
// answer of tens of MB then costs a few page faults instead of thousands. Only a hint.
void advise_large_buffer(void* start, size_t size);

}  // namespace kiosk::platform
