// The answer to one request of the page's private scheme, whatever the web view: the page's
// files from the asset table, a large answer's body once by its token, 404 for anything else.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/asset_table.h"
#include "host/reply_channel.h"

namespace kiosk::host {

struct PageResponse {
  int status = 200;
  std::string_view reason = "OK";
  std::string_view content_type;
  std::string body;
};

// `uri` is the whole request URI. A large answer's token is served once; a path missing from
// the table gets the asset table's fallbacks (the document); another origin gets 404.
PageResponse answer_page_request(std::string_view uri, AssetTable assets, ReplyChannel& replies);

using Headers = std::vector<std::pair<std::string_view, std::string>>;
// Headers of a response: its type, the page's Content-Security-Policy (when not empty) and
// nosniff, so the engine never runs a file as something it was not served as.
Headers response_headers(const PageResponse& response, std::string_view content_policy);

}  // namespace kiosk::host
