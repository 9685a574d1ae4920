/*
 * Answers a request path with an expanded file and its content type. The path is looked up in the
 * table through a chain of fallbacks, and the entry found is then decompressed and typed by its
 * own path. Nothing is cached, so each request that finds an entry decompresses it again.
 */
#include "host/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <stdexcept>

namespace kiosk::host {
namespace {

// The pointer refers into the table's own storage; the first of any duplicate paths wins.
const Asset* find(AssetTable table, std::string_view path) {
  auto it = std::find_if(table.begin(), table.end(), [&](const Asset& asset) { return asset.path == path; });
  return it == table.end() ? nullptr : &*it;
}

std::string expand(const Asset& asset) {
  std::string bytes(asset.size, '\0');
  // Holds the buffer's capacity going in and the number of bytes written coming out, so a stream
  // shorter than declared is caught too.
  size_t decoded = asset.size;
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  if (BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &decoded, out) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != asset.size)
    throw std::runtime_error("corrupt page asset " + std::string(asset.path));
  return bytes;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  // The length test comes first because the unsigned subtraction would wrap for a shorter text.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  struct {
    std::string_view extension, type;
  } static constexpr kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".otf", "font/otf"},
      {".ttf", "font/ttf"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".svg", "image/svg+xml; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".json", "application/json; charset=utf-8"},
  };
  // Matching is case-sensitive: "/a.PNG" falls through to the generic type.
  for (const auto& entry : kTypes)
    if (ends_with(path, entry.extension)) return entry.type;
  return "application/octet-stream";
}

ServedAsset serve_asset(AssetTable table, std::string_view path) {
  const Asset* asset = nullptr;
  if (!path.empty() && path != "/") {
    asset = find(table, path);
    if (!asset) asset = find(table, std::string(path) + ".html");
  }
  if (!asset) asset = find(table, "/index.html");
  if (!asset) return {"<!doctype html><meta charset=\"utf-8\"><title></title>", content_type_for(".html")};
  // Typed by the entry found, so "/help" served from "/help.html" is still HTML.
  return {expand(*asset), content_type_for(asset->path)};
}

}  // namespace kiosk::host
