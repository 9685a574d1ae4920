/*
 * Turns a request URI into a complete response in a fixed order: origin, then answer token, then
 * asset table.
 */
#include "host/page_request.h"

#include <exception>
#include <optional>

#include "host/page_origin.h"

namespace kiosk::host {
namespace {

PageResponse failure(int status, std::string_view reason) {
  // The response only views `reason`, so callers must pass text that outlives it, such as a
  // literal.
  return {status, reason, "text/plain; charset=utf-8", std::string(reason)};
}

}  // namespace

PageResponse answer_page_request(std::string_view uri, AssetTable assets, ReplyChannel& replies) {
  std::optional<std::string_view> path = own_page_path(uri);
  if (!path) return failure(404, "Not Found");
  // Must come before the asset table, whose fallback would otherwise give a used token the
  // document with status 200 instead of 404.
  if (auto token = answer_token(*path)) {
    std::optional<std::string> body = replies.take(*token);
    if (!body) return failure(404, "Not Found");
    return {200, "OK", "application/json", std::move(*body)};
  }
  try {
    ServedAsset served = serve_asset(assets, *path);
    return {200, "OK", served.content_type, std::move(served.bytes)};
  } catch (const std::exception& error) {
    return {500, "Internal Server Error", "text/plain; charset=utf-8", error.what()};
  }
}

Headers response_headers(const PageResponse& response, std::string_view content_policy) {
  Headers headers{{"Content-Type", std::string(response.content_type)}};
  if (!content_policy.empty()) headers.emplace_back("Content-Security-Policy", std::string(content_policy));
  headers.emplace_back("X-Content-Type-Options", "nosniff");
  return headers;
}

}  // namespace kiosk::host
