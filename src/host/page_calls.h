// Command calls over a channel that has no reply to a message (WebView2): each reply is a
// message of its own, to whatever document is loaded by then. The page tags each call
// ("DOCUMENT.N", DOCUMENT drawn at random when the document starts) and the reply names the tag
// back; a reply to a call of a document that has gone is dropped, so it can never settle a
// call of the next page.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kiosk::host {

class PageCalls {
 public:
  struct Call {
    std::string tag;      // empty: not posted through the entry point, its reply reaches no one
    std::string message;  // the command call, for the dispatcher
    uint64_t document;    // which document made it
  };

  // Splits a posted text "TAG\nMESSAGE"; a text without a well-formed tag is all message.
  Call receive(std::string_view posted) const;

  // A new document starts loading: replies to every call made before it are dropped.
  void new_document() { ++document_; }

  // Whether `call` is still to be answered: it has a tag and its document is still loaded.
  bool answers(const Call& call) const { return !call.tag.empty() && call.document == document_; }

  // The text to post back for `call` ("TAG\nREPLY"), or nothing when it is not answered.
  std::optional<std::string> reply_text(const Call& call, std::string_view reply) const;

 private:
  uint64_t document_ = 0;
};

}  // namespace kiosk::host
