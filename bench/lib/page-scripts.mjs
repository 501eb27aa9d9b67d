// Scripts run inside the page under test, the same in Chromium and in the real window.

/**
 * Page script: ms from the start of the last timed click (`timeUntil`, `timeUntilInWindow`) to
 * the last byte of the drama record's answer reaching the page (Resource Timing), or null.
 * What an opening takes beyond it is the page's own work on the record.
 */
export const DRAMA_ANSWER_IN = `const entry = performance
    .getEntriesByType("resource")
    .filter((e) => /\\/api\\/dramas\\/\\d+$/.test(e.name))
    .at(-1);
  return entry && entry.responseEnd > 0 ? entry.responseEnd - window.__timedFrom : null;`;

/**
 * Page script: from now on, notes in `window.__dramaBodyAt` when the body of the drama
 * record's answer is in the page's hands (its arrayBuffer() or json() promise settles; for
 * json() that includes parsing, which is negligible for a small answer). From Resource
 * Timing's responseEnd to then the engine alone hands the body over: no page code runs in it.
 */
export const NOTE_DRAMA_BODY = `window.__dramaBodyAt = null;
  for (const name of ["arrayBuffer", "json"]) {
    const original = Response.prototype[name];
    Response.prototype[name] = async function (...args) {
      const body = await original.apply(this, args);
      if (/\\/api\\/dramas\\/\\d+$/.test(this.url)) window.__dramaBodyAt = performance.now();
      return body;
    };
  }`;

/**
 * Page script: ms from the start of the last timed click to `window.__dramaBodyAt`
 * (`NOTE_DRAMA_BODY`), or null.
 */
export const DRAMA_BODY_IN = `return window.__dramaBodyAt === null ? null : window.__dramaBodyAt - window.__timedFrom;`;

/**
 * Page script: from now on, sums into `window.__decodeParseMs` the time the page spends in
 * TextDecoder.decode and JSON.parse on inputs of 64 KiB or more (a large record's decoding
 * and parsing, which the engine does and no page code can shorten).
 */
export const TIME_DECODE_PARSE = `window.__decodeParseMs = 0;
  const timed = (owner, name, size) => {
    const original = owner[name];
    owner[name] = function (input, ...rest) {
      if (size(input) < 65536) return original.call(this, input, ...rest);
      const start = performance.now();
      try {
        return original.call(this, input, ...rest);
      } finally {
        window.__decodeParseMs += performance.now() - start;
      }
    };
  };
  timed(TextDecoder.prototype, "decode", (input) => input?.byteLength ?? 0);
  timed(JSON, "parse", (input) => (typeof input === "string" ? input.length : 0));`;
