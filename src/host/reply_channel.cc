/*
 * Chooses between sending an answer's JSON inside the reply and keeping it under a token for one
 * later fetch. What reply_for stores, take hands out and erases.
 */
#include "host/reply_channel.h"

namespace kiosk::host {

std::optional<std::string_view> answer_token(std::string_view path) {
  if (!path.starts_with(kAnswerPath)) return std::nullopt;
  return path.substr(kAnswerPath.size());
}

std::string ReplyChannel::reply_for(Answer answer) {
  std::string id = std::to_string(answer.function_id);
  if (answer.json.size() <= kInlineAnswerLimit) return id + ':' + answer.json;
  std::string token = new_token_();
  kept_.insert_or_assign(token, std::move(answer.json));
  return id + '@' + token;
}

std::optional<std::string> ReplyChannel::take(std::string_view token) {
  auto found = kept_.find(std::string(token));
  if (found == kept_.end()) return std::nullopt;
  // Moved out first, because erasing destroys the stored string.
  std::string body = std::move(found->second);
  kept_.erase(found);
  return body;
}

}  // namespace kiosk::host
