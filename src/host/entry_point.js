// The page's command entry point, whatever the web view. window.__kioskadmin_invoke(message)
// sends the message as JSON text through the web view's transport: `post(text)` answers the
// host's reply, or a promise of it, written as reply_channel.h says: "N:JSON" (the page's
// function _N gets the value), "N@TOKEN" (a large answer, fetched once from `answers` + TOKEN)
// or "" (no answer). Parsing a reply string is far faster than evaluating a script holding a
// large literal. Answers are delivered one after the other, in the order the calls were made.
((post, answers) => {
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
    return fetch(answers + reply.slice(split + 1))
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
      const reply = post(text === undefined ? 'undefined' : text);
      delivered = delivered.then(() => reply).then(deliver).catch((error) => console.error(String(error)));
    },
  });
})
