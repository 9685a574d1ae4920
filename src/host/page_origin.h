// The page's one origin and what may load in the window: the same rule for every web view.
#pragma once
#include <optional>
#include <string_view>

#include "host/page_address.h"

namespace kiosk::host {

// True for exactly the page's origin or a URI under it; "kiosk://localhost.evil/",
// "kiosk://localhost:1/" and "kiosk://localhost@evil/" are other origins.
bool is_own_page(std::string_view uri);

// The navigation allow-list: only the page's own documents load in the window.
inline bool may_navigate(std::string_view uri) { return is_own_page(uri); }

// The path of a URI under the page's origin, without query or fragment ("/" for the origin
// itself); nothing for any other URI.
std::optional<std::string_view> own_page_path(std::string_view uri);

}  // namespace kiosk::host
