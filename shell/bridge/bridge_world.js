// The bridge world: page scripts never run here, so its built-ins are its own and the key
// in this closure is out of their reach. It takes each call the page world dispatches and
// posts it to the shell's channel as {"key":...,"cmd":...,"args":...,"options":...}, the key
// first so the shell checks it before it parses the rest.
//
// One function expression: the shell calls it with its settings (see bridge.cpp), so the
// file holds no placeholder and stays plain JavaScript.
((settings) => {
  "use strict";
  const { origin, channel: channelName, key, callEvent, replyEvent } = settings;
  if (window.location.origin !== origin) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers[channelName];
  if (!channel) return;
  const describe = (e) => (e && typeof e.message === "string" ? e.message : String(e));
  const failure = (e) => JSON.stringify({ ok: false, error: describe(e) });
  const answer = (id, reply) =>
    document.dispatchEvent(new CustomEvent(replyEvent, { detail: JSON.stringify({ id, reply }) }));
  document.addEventListener(callEvent, (event) => {
    if (typeof event.detail !== "string") return;
    let call;
    try {
      call = JSON.parse(event.detail);
    } catch (e) {
      return;
    }
    if (call === null || typeof call !== "object") return;
    event.preventDefault();
    const id = call.id;
    let message;
    try {
      message = JSON.stringify({ key, cmd: call.cmd, args: call.args, options: call.options });
    } catch (e) {
      answer(id, failure(e));
      return;
    }
    channel.postMessage(message).then(
      (reply) => answer(id, reply),
      (e) => answer(id, failure(e)),
    );
  });
})
