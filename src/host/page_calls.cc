/*
 * Splits a posted text into tag and message, stamps it with the current document number, and later
 * puts the tag back in front of the reply if that number still holds.
 */
#include "host/page_calls.h"

#include <algorithm>

namespace kiosk::host {
namespace {

constexpr size_t kLongestTag = 64;

bool well_formed_tag(std::string_view tag) {
  return !tag.empty() && tag.size() <= kLongestTag && std::all_of(tag.begin(), tag.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
  });
}

}  // namespace

PageCalls::Call PageCalls::receive(std::string_view posted) const {
  // Only the first newline separates: "A-b.3\nline\nline" has the message "line\nline".
  size_t end = posted.find('\n');
  if (end != std::string_view::npos && well_formed_tag(posted.substr(0, end)))
    return {std::string(posted.substr(0, end)), std::string(posted.substr(end + 1)), document_};
  return {"", std::string(posted), document_};
}

std::optional<std::string> PageCalls::reply_text(const Call& call, std::string_view reply) const {
  if (!answers(call)) return std::nullopt;
  std::string text;
  text.reserve(call.tag.size() + 1 + reply.size());
  text.append(call.tag).append(1, '\n').append(reply);
  return text;
}

}  // namespace kiosk::host
