// Which names from the page may name a file of the image folder: one plain file name,
// nothing that climbs out of it or names another place.
#pragma once
#include <string_view>

namespace kiosk::images {

// False for a name holding a slash, a backslash or a NUL (Windows: also a colon, which names a
// drive or a stream there), made only of dots and spaces, or that the system takes as a device
// (Windows: NUL, COM1.png); the empty name passes (its path is the folder itself, which reads as
// no file). The same rule holds for the names the file chooser gives, so every name a copy
// answers can be read back.
bool is_plain_file_name(std::string_view name);

}  // namespace kiosk::images
