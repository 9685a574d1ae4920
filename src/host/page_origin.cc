/*
 * Decides by plain, case-sensitive text comparison whether a URI is the page's own, and cuts its
 * path out as a view into the caller's text.
 */
#include "host/page_origin.h"

namespace kiosk::host {

bool is_own_page(std::string_view uri) {
  if (!uri.starts_with(kPageOrigin)) return false;
  std::string_view rest = uri.substr(kPageOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::optional<std::string_view> own_page_path(std::string_view uri) {
  if (!is_own_page(uri)) return std::nullopt;
  std::string_view path = uri.substr(kPageOrigin.size());
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty()) return std::string_view("/");
  return path;
}

}  // namespace kiosk::host
