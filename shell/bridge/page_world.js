// The page's own world: defines window.__SHELL_INTERNALS__. Calls cross to the bridge world
// as DOM events carrying JSON text (only text crosses worlds unchanged); the bridge world
// takes a call by cancelling its event, so a call nobody takes is rejected at once, not left
// hanging. Everything the page's scripts could replace later (Reflect, JSON, Map, ...) is
// taken at document start, before any of them runs.
//
// One function expression: the shell calls it with its settings (see bridge.cpp), so the
// file holds no placeholder and stays plain JavaScript.
((settings) => {
  "use strict";
  const { origin, callEvent, replyEvent } = settings;
  if (window.location.origin !== origin || window.__SHELL_INTERNALS__ !== undefined) return;
  // The font families this machine has, so that the page's font stacks can leave out the rest.
  const fontFamilies = Object.freeze(
    Array.isArray(settings.fontFamilies) ? settings.fontFamilies.filter((f) => typeof f === "string") : [],
  );
  const root = document;
  const apply = Reflect.apply;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const NativeCustomEvent = CustomEvent;
  const NativePromise = Promise;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const pending = new Map();
  const { get: mapGet, set: mapSet, delete: mapDelete } = Map.prototype;
  const describe = (e) => (e && typeof e.message === "string" ? e.message : String(e));
  let lastId = 0;
  apply(listen, root, [
    replyEvent,
    (event) => {
      let answer;
      try {
        answer = parse(event.detail);
      } catch (e) {
        return;
      }
      const settle =
        answer !== null && typeof answer === "object" ? apply(mapGet, pending, [answer.id]) : undefined;
      if (settle === undefined) return;
      apply(mapDelete, pending, [answer.id]);
      settle(answer.reply);
    },
  ]);
  function invoke(cmd, args, options) {
    return new NativePromise((resolve, reject) => {
      const id = ++lastId;
      try {
        const call = stringify({
          __proto__: null,
          id,
          cmd,
          args: args === undefined ? {} : args,
          options: options === undefined ? null : options,
        });
        apply(mapSet, pending, [
          id,
          (reply) => {
            let answer;
            try {
              answer = parse(reply);
            } catch (e) {
              reject("malformed reply from the shell");
              return;
            }
            if (answer.ok === true) resolve(answer.value);
            else reject(String(answer.error));
          },
        ]);
        const event = new NativeCustomEvent(callEvent, { detail: call, cancelable: true });
        if (apply(dispatch, root, [event])) {
          apply(mapDelete, pending, [id]);
          reject("the shell's bridge is not available");
        }
      } catch (e) {
        apply(mapDelete, pending, [id]);
        reject(describe(e));
      }
    });
  }
  // What must happen before the program ends (a pending save): the shell runs beforeQuit
  // on every way of closing or quitting and ends once it settles, or after its own limit.
  const quitHandlers = new Set();
  const { add: setAdd, delete: setDelete, forEach: setForEach } = Set.prototype;
  function onBeforeQuit(handler) {
    if (typeof handler !== "function") throw new TypeError("onBeforeQuit takes a function");
    apply(setAdd, quitHandlers, [handler]);
    return () => {
      apply(setDelete, quitHandlers, [handler]);
    };
  }
  function beforeQuit() {
    const runs = [];
    apply(setForEach, quitHandlers, [
      (handler) => {
        runs.push(new NativePromise((resolve) => resolve(handler())).then(() => {}, () => {}));
      },
    ]);
    return NativePromise.all(runs).then(() => true);
  }
  Object.defineProperty(window, "__SHELL_INTERNALS__", {
    value: Object.freeze({ invoke, onBeforeQuit, beforeQuit, fontFamilies }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})
