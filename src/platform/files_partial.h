// What the backends of files.h share to replace a file whole: the names of their temporary files.
#pragma once
#include <string>
#include <string_view>

namespace kiosk::platform {

// Hidden on Linux; the chooser's picture filter never shows such a name.
inline constexpr std::string_view kPartialPrefix = ".~kioskadmin-";
inline constexpr std::string_view kPartialSuffix = ".partial";

// A fresh random name of the form is_partial_file_name() takes; the caller still creates the
// file exclusively, since randomness alone does not make it unique.
std::string partial_file_name();

}  // namespace kiosk::platform
