/**
 * The shell tells the page, by a DOM event on `window`, when one of the page's loads failed
 * for the server's certificate: the desktop engine's own rejection says only "Load failed".
 * The event comes over another path than the rejection and may follow it by a moment.
 */
export const CERTIFICATE_EVENT = "plotloom-certificate-invalid";

/** How long after a rejected fetch the shell's word about it may still come. */
export const HEARD_WITHIN_MS = 300;

export interface CertificateWatch {
  /** Whether the shell said, since `since` (ms) or within a moment, that `origin` failed. */
  failedSince(origin: string, since: number): Promise<boolean>;
}

export interface WatchClock {
  now(): number;
  setTimeout(fn: () => void, ms: number): unknown;
}

export function watchCertificates(
  target: EventTarget | undefined,
  clock: WatchClock,
): CertificateWatch {
  const heard = new Map<string, number>(); // origin → when last heard
  const waiting = new Set<() => void>();
  target?.addEventListener(CERTIFICATE_EVENT, (event) => {
    const origin = (event as CustomEvent<{ origin?: unknown }>).detail?.origin;
    if (typeof origin !== "string") return;
    heard.set(origin, clock.now());
    for (const wake of [...waiting]) wake();
  });
  const heardSince = (origin: string, since: number) => (heard.get(origin) ?? -Infinity) >= since;
  return {
    failedSince(origin, since) {
      if (heardSince(origin, since)) return Promise.resolve(true);
      return new Promise((resolve) => {
        const done = (value: boolean) => {
          waiting.delete(wake);
          resolve(value);
        };
        const wake = () => {
          if (heardSince(origin, since)) done(true);
        };
        waiting.add(wake);
        clock.setTimeout(() => done(heardSince(origin, since)), HEARD_WITHIN_MS);
      });
    },
  };
}

/** A rejection the classifier reads as a certificate failure. */
export class CertificateRejected extends Error {
  constructor() {
    super("the server's certificate is not valid (said by the shell)");
  }
}

/**
 * `fetch`, but a rejection that the shell says came from the server's certificate is
 * rethrown as `CertificateRejected`; an aborted request stays as it was.
 */
export function fetchTellingCertificates(
  fetch: (url: string, init: RequestInit) => Promise<Response>,
  watch: CertificateWatch,
  now: () => number,
) {
  return async (url: string, init: RequestInit): Promise<Response> => {
    const since = now();
    try {
      return await fetch(url, init);
    } catch (error) {
      if (init.signal?.aborted) throw error;
      const origin = new URL(url, "http://invalid").origin;
      if (await watch.failedSince(origin, since)) throw new CertificateRejected();
      // A call with a preflight fails in the preflight, which the shell does not see as the
      // page's load: one bare request to the origin, without the call's headers or body and
      // without credentials, lets it see the certificate.
      const probedAt = now();
      await fetch(`${origin}/`, { mode: "no-cors", credentials: "omit", cache: "no-store" }).catch(
        () => undefined,
      );
      if (await watch.failedSince(origin, probedAt)) throw new CertificateRejected();
      throw error;
    }
  };
}
