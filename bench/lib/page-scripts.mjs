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
