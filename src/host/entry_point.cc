#include <string>
#include <string_view>

#include "host/reply_channel.h"
#include "host/web_host.h"

namespace kiosk::host {

// The page calls window.__kioskadmin_invoke(message); the host replies as reply_channel.h
// writes it ("N:JSON", "N@TOKEN") or with "" (no answer), and this script decodes the reply.
// Parsing a reply string is far faster than evaluating a script holding a large literal.
// Answers are delivered one after the other, in the order the calls were run.
std::string entry_point_script(std::string_view handler_name) {
  std::string script = R"JS((() => {
  const handler = window.webkit.messageHandlers[HANDLER];
  const answer = (name, value) => {
    const fn = window[name];
    if (typeof fn !== 'function') {
      console.warn('kioskadmin: no page function ' + name + ' for this answer; it is dropped');
      return;
    }
    fn(value);
  };
  const deliver = (reply) => {
    if (typeof reply !== 'string' || reply.length === 0) return undefined;
    const split = reply.search(/[:@]/);
    const name = '_' + reply.slice(0, split);
    if (reply[split] === ':') return answer(name, JSON.parse(reply.slice(split + 1)));
    return fetch(ANSWERS + reply.slice(split + 1))
      .then((response) => {
        if (!response.ok) throw new Error('answer ' + response.status);
        return response.json();
      })
      .then((value) => answer(name, value), (error) => console.error(String(error)));
  };
  let delivered = Promise.resolve();
  Object.defineProperty(window, '__kioskadmin_invoke', {
    value: (message) => {
      let text;
      try { text = JSON.stringify(message); } catch (error) { console.error(String(error)); return; }
      const reply = handler.postMessage(text === undefined ? 'undefined' : text);
      delivered = delivered.then(() => reply).then(deliver).catch((error) => console.error(String(error)));
    },
  });
})();)JS";
  auto put = [&script](std::string_view name, const std::string& value) {
    script.replace(script.find(name), name.size(), value);
  };
  put("HANDLER", "'" + std::string(handler_name) + "'");
  put("ANSWERS", "'" + std::string(kAnswerPath) + "'");
  return script;
}

}  // namespace kiosk::host
