// The page's files, carried inside the executable (brotli-compressed) and served by path.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kiosk::host {

struct Asset {
  std::string_view path;  // absolute, e.g. "/assets/index-1a2b3c4d.js"
  const unsigned char* compressed;
  size_t compressed_size;
  size_t size;  // once expanded
};

using AssetTable = std::span<const Asset>;

struct ServedAsset {
  std::string bytes;
  std::string_view content_type;
};

// The content type for a path's extension (text types carry charset=utf-8).
std::string_view content_type_for(std::string_view path);

// Finds `path`, else `path` + ".html", else "/index.html"; the empty path and "/" are the
// document. Answers the expanded bytes; a table without the document answers an empty page.
ServedAsset serve_asset(AssetTable table, std::string_view path);

}  // namespace kiosk::host
