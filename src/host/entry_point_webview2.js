// WebView2's transport for entry_point.js: window.chrome.webview (one channel: the handler's
// name is not used), whose messages have no reply. Taken once, before any page script runs.
// Each call is tagged "DOCUMENT.N", DOCUMENT drawn at random when this document starts; the
// host posts each reply back as "TAG\nREPLY" and only this document's call N takes it, so a
// reply to a call made before a reload settles nothing on the new page.
(() => {
  const channel = window.chrome.webview;
  const documentId = Array.from(crypto.getRandomValues(new Uint32Array(2)), (n) =>
    n.toString(16).padStart(8, '0'),
  ).join('');
  const waiting = new Map();
  let next = 0;
  channel.addEventListener('message', (event) => {
    const text = event.data;
    if (typeof text !== 'string') return;
    const end = text.indexOf('\n');
    if (end < 0) return;
    const tag = text.slice(0, end);
    const dot = tag.lastIndexOf('.');
    if (dot < 0 || tag.slice(0, dot) !== documentId) return;
    const call = Number(tag.slice(dot + 1));
    const settle = waiting.get(call);
    if (!settle) return;
    waiting.delete(call);
    settle(text.slice(end + 1));
  });
  return (text) => {
    next += 1;
    const call = next;
    const reply = new Promise((resolve) => waiting.set(call, resolve));
    channel.postMessage(documentId + '.' + call + '\n' + text);
    return reply;
  };
})
