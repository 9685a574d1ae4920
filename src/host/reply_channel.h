// How an answer goes back to the page in the reply to its message, whatever the web view:
// "N:JSON" (the page calls _N with the value), or for a large answer "N@TOKEN", the page then
// fetching the answer path followed by TOKEN once. Large answers wait here until taken.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/dispatcher.h"

namespace kiosk::host {

// Where the page fetches a large answer once, by the token its reply names.
inline constexpr std::string_view kAnswerPath = "/__kioskadmin/answer/";

// Answers up to this size travel in the reply; larger ones are fetched, so the engine streams
// the host's buffer instead of copying it into a script string, a serialized clone and a message.
inline constexpr size_t kInlineAnswerLimit = 64 * 1024;

// The token in a request path under kAnswerPath; nothing for any other path.
std::optional<std::string_view> answer_token(std::string_view path);

class ReplyChannel {
 public:
  // Makes a token no page can guess and no earlier token repeats.
  using NewToken = std::function<std::string()>;
  explicit ReplyChannel(NewToken new_token) : new_token_(std::move(new_token)) {}

  // The reply for `answer`; a large one is kept under a fresh token until taken.
  std::string reply_for(Answer answer);

  // The answer kept under `token`, handed out once; nothing for an unknown or taken token.
  std::optional<std::string> take(std::string_view token);

  // Forgets every answer not yet taken: the page that was given their tokens has gone.
  void clear() { kept_.clear(); }

  size_t kept() const { return kept_.size(); }

 private:
  NewToken new_token_;
  std::unordered_map<std::string, std::string> kept_;
};

}  // namespace kiosk::host
