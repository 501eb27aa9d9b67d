import { describe, expect, test } from "vitest";
import { classifyFetchError } from "./network";
import {
  CERTIFICATE_EVENT,
  CertificateRejected,
  HEARD_WITHIN_MS,
  fetchTellingCertificates,
  watchCertificates,
} from "./shellCertificates";

const API = "https://api.example.com";

// A clock whose timers run when the test moves it on.
function fakeClock() {
  let at = 1000;
  const timers: { due: number; fn: () => void }[] = [];
  return {
    now: () => at,
    setTimeout(fn: () => void, ms: number) {
      timers.push({ due: at + ms, fn });
      return timers.length;
    },
    advance(ms: number) {
      at += ms;
      for (const timer of timers.filter((t) => t.due <= at)) {
        timers.splice(timers.indexOf(timer), 1);
        timer.fn();
      }
    },
  };
}

const said = (target: EventTarget, origin: unknown) =>
  target.dispatchEvent(new CustomEvent(CERTIFICATE_EVENT, { detail: { origin } }));

describe("a fetch the shell says failed for its certificate", () => {
  // When the shell's word comes relative to the rejection, and for which origin.
  test.each([
    {
      name: "said before the rejection",
      before: API,
      after: null,
      probe: null,
      kind: "certificate",
    },
    { name: "said a moment after it", before: null, after: API, probe: null, kind: "certificate" },
    {
      name: "said only of the bare probe (a preflight failed)",
      before: null,
      after: null,
      probe: API,
      kind: "certificate",
    },
    { name: "never said", before: null, after: null, probe: null, kind: "unreachable" },
    {
      name: "said of another origin",
      before: null,
      after: "https://cdn.example.com",
      probe: "https://cdn.example.com",
      kind: "unreachable",
    },
    { name: "said without an origin", before: null, after: 42, probe: 42, kind: "unreachable" },
  ])("$name: $kind", async ({ before, after, probe, kind }) => {
    const clock = fakeClock();
    const target = new EventTarget();
    const watch = watchCertificates(target, clock);
    const probes: RequestInit[] = [];
    const fetch = fetchTellingCertificates(
      async (url, init) => {
        if (url === `${API}/`) {
          probes.push(init);
          if (probe !== null) said(target, probe);
        } else if (before !== null) said(target, before);
        throw new TypeError("Load failed");
      },
      watch,
      clock.now,
    );
    const failed = fetch(`${API}/api/dramas`, {
      headers: { authorization: "Bearer secret" },
    }).catch((error: unknown) => error);
    await Promise.resolve();
    await Promise.resolve();
    if (after !== null) said(target, after);
    // Each wait for the shell's word runs out unless it was heard.
    for (let step = 0; step < 10; step++) {
      clock.advance(HEARD_WITHIN_MS);
      await Promise.resolve();
      await Promise.resolve();
    }
    expect(classifyFetchError(await failed, true).kind).toBe(kind);
    // A probe, when one is sent, carries nothing of the call.
    for (const init of probes) {
      expect(init.headers).toBeUndefined();
      expect(init.credentials).toBe("omit");
    }
  });

  test("a failure heard for an earlier request does not mark a later one", async () => {
    const clock = fakeClock();
    const target = new EventTarget();
    const watch = watchCertificates(target, clock);
    said(target, API);
    clock.advance(5000);
    const fetch = fetchTellingCertificates(
      () => Promise.reject(new TypeError("Load failed")),
      watch,
      clock.now,
    );
    const failed = fetch(`${API}/x`, {}).catch((error: unknown) => error);
    for (let step = 0; step < 10; step++) {
      clock.advance(HEARD_WITHIN_MS);
      await Promise.resolve();
      await Promise.resolve();
    }
    expect(classifyFetchError(await failed, true).kind).toBe("unreachable");
  });

  test("an answer passes through untouched", async () => {
    const clock = fakeClock();
    const answer = new Response("{}");
    const fetch = fetchTellingCertificates(
      () => Promise.resolve(answer),
      watchCertificates(new EventTarget(), clock),
      clock.now,
    );
    await expect(fetch(`${API}/x`, {})).resolves.toBe(answer);
  });
});

describe("the reason of a fetch that failed", () => {
  test.each([
    { words: "Load failed", online: true, kind: "unreachable" },
    { words: "Load failed", online: false, kind: "offline" },
    { words: new CertificateRejected().message, online: true, kind: "certificate" },
    // The engine's view of the network (none but loopback) does not hide a bad certificate.
    { words: new CertificateRejected().message, online: false, kind: "certificate" },
  ])("$words, online $online: $kind", ({ words, online, kind }) => {
    expect(classifyFetchError(new TypeError(words), online).kind).toBe(kind);
  });
});
