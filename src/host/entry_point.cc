#include "host/entry_point.h"

#include <nlohmann/json.hpp>

#include "host/entry_point_scripts.h"
#include "host/reply_channel.h"

namespace kiosk::host {

const EntryPointTransport kWebKitTransport{kEntryPointWebkit};
const EntryPointTransport kWebView2Transport{kEntryPointWebview2};

// The scripts are function expressions: the decoder is called with the transport made for the
// handler and with the answers path, both given as JSON texts (valid script literals).
std::string entry_point_script(const EntryPointTransport& transport, std::string_view handler_name) {
  const auto literal = [](std::string_view text) { return nlohmann::json(std::string(text)).dump(); };
  std::string script;
  script.append("(").append(kEntryPointDecoder).append(")((").append(transport.script).append(")(");
  script.append(literal(handler_name)).append("), ").append(literal(kAnswerPath)).append(");\n");
  return script;
}

}  // namespace kiosk::host
