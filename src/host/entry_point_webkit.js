// WebKitGTK's transport for entry_point.js: the script message handler named `handler`, whose
// reply to a message is the host's answer. Taken once, before any page script runs.
((handler) => {
  const channel = window.webkit.messageHandlers[handler];
  return (text) => channel.postMessage(text);
})
