// The system's file-open dialog, behind a seam so command tests can answer it.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace kiosk::platform {

// Asks the user for one existing picture (one "Image Files" filter: png and jpg).
// Answers the chosen path, or nothing when the dialog is cancelled.
using OpenImageDialog = std::function<std::optional<std::string>()>;

// The platform's native dialog, modal, run on the calling (UI) thread.
std::optional<std::string> open_image_dialog();

}  // namespace kiosk::platform
