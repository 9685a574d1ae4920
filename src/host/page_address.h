// The page's private origin, as the web views serve it and as the configuration service's CORS
// allow-list names it. Nothing but the standard library: the reference service includes it too.
#pragma once
#include <string_view>

namespace kiosk::host {

inline constexpr std::string_view kPageScheme = "kiosk";
inline constexpr std::string_view kPageOrigin = "kiosk://localhost";
static_assert(kPageOrigin.starts_with(kPageScheme) && kPageOrigin.substr(kPageScheme.size()).starts_with("://"),
              "the origin is under the page's scheme");

}  // namespace kiosk::host
