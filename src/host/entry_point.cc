#include <string>
#include <string_view>

#include "host/web_host.h"

namespace kiosk::host {

// The page calls window.__kioskadmin_invoke(message); the host replies with "N:JSON" (call the
// page function _N with the value) or "" (no answer).
// Parsing a reply string is far faster than evaluating a script holding a large literal.
std::string entry_point_script(std::string_view handler_name) {
  std::string script = R"JS((() => {
  const handler = window.webkit.messageHandlers[HANDLER];
  const deliver = (reply) => {
    if (typeof reply !== 'string' || reply.length === 0) return;
    const colon = reply.indexOf(':');
    const name = '_' + reply.slice(0, colon);
    const fn = window[name];
    if (typeof fn !== 'function') {
      console.warn('kioskadmin: no page function ' + name + ' for this answer; it is dropped');
      return;
    }
    fn(JSON.parse(reply.slice(colon + 1)));
  };
  Object.defineProperty(window, '__kioskadmin_invoke', {
    value: (message) => {
      let text;
      try { text = JSON.stringify(message); } catch (error) { console.error(String(error)); return; }
      handler.postMessage(text === undefined ? 'undefined' : text).then(deliver, (error) => console.error(String(error)));
    },
  });
})();)JS";
  std::string quoted = "'" + std::string(handler_name) + "'";
  script.replace(script.find("HANDLER"), 7, quoted);
  return script;
}

}  // namespace kiosk::host
