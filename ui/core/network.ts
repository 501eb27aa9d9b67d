// One request to the service from its start to its parsed answer, with an end
// the page itself enforces: the engine may leave a request or a broken body
// pending for good (a connection reset mid-body in the desktop engine left the
// body's promise unsettled for minutes), so every wait is raced against a
// timer of our own and the request is aborted when it passes. Every way a
// request can fail without an answer becomes a `RequestFailure` whose `kind`
// says why, with the reason in plain Chinese as its message.

import { fetchTellingCertificates, watchCertificates } from "./shellCertificates";

/** Why a request ended without the service's answer. */
export type FailureKind =
  /** The service did not begin to answer within the wait. */
  | "timeout"
  /** No connection was made: refused, no route, name not found. */
  | "unreachable"
  /** The connection broke (or stalled) while the answer was coming in. */
  | "broken"
  /** The service's certificate was not accepted. */
  | "certificate"
  /** Something answered that is not the service: a captive portal's page, a proxy's error page. */
  | "notService"
  /** The computer is not on any network. */
  | "offline";

export const FAILURE_KINDS: readonly FailureKind[] = [
  "timeout",
  "unreachable",
  "broken",
  "certificate",
  "notService",
  "offline",
];

/** How long a request may take until the service begins to answer, and then until its body is in. */
export interface Waits {
  answerMs: number;
  bodyMs: number;
}

export const DEFAULT_WAITS: Waits = { answerMs: 15_000, bodyMs: 20_000 };

function seconds(ms: number): number {
  return Math.round(ms / 1000);
}

/** The reason, as the person reads it after "连接失败:" or after what did not happen. */
export function failureReason(kind: FailureKind, waitedMs = DEFAULT_WAITS.answerMs): string {
  switch (kind) {
    case "timeout":
      return `服务 ${seconds(waitedMs)} 秒内没有回应`;
    case "unreachable":
      return "连不上服务,请检查网络";
    case "broken":
      return "连接中途断了,应答没有收完";
    case "certificate":
      return "服务的证书无效,为了安全没有连接";
    case "notService":
      return "收到的不是服务的应答(网络可能需要先登录,或代理出了错)";
    case "offline":
      return "电脑没有连上网络";
  }
}

export class RequestFailure extends Error {
  constructor(
    readonly kind: FailureKind,
    waitedMs?: number,
  ) {
    super(failureReason(kind, waitedMs));
    this.name = "RequestFailure";
  }
}

export function isRequestFailure(error: unknown): error is RequestFailure {
  return error instanceof RequestFailure;
}

/**
 * True when the request may have reached the service and started its work:
 * the answer did not come, or did not come whole, or something in between
 * answered for it. A refused connection or a refused certificate sent nothing.
 */
export function mayHaveArrived(error: unknown): boolean {
  if (!isRequestFailure(error)) return true;
  return error.kind === "timeout" || error.kind === "broken" || error.kind === "notService";
}

// The engines' words for a refused certificate (WebKit's resource errors, Chromium's net errors).
const CERTIFICATE_WORDS = /certificate|\bTLS\b|\bSSL\b|\bCERT_/i;

/** A service on this computer is reached without any network: being offline says nothing of it. */
export function isLoopbackUrl(url: string): boolean {
  try {
    const host = new URL(url).hostname;
    return host === "localhost" || host === "[::1]" || /^127\./.test(host);
  } catch {
    return false;
  }
}

/** What a rejected fetch means; a fetch rejects with a TypeError whose words are the engine's. */
export function classifyFetchError(error: unknown, online: boolean): RequestFailure {
  // A certificate named by the engine or the shell is the reason whatever the engine
  // believes of the network.
  const words = error instanceof Error ? error.message : String(error);
  if (CERTIFICATE_WORDS.test(words)) return new RequestFailure("certificate");
  return new RequestFailure(online ? "unreachable" : "offline");
}

/** The timers a request's waits run on; the page's own in the page, fake ones in tests. */
export interface Timer {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const browserTimer: Timer = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface Transport {
  fetch: (url: string, init: RequestInit) => Promise<Response>;
  timer: Timer;
  /** False when the engine knows it is on no network (navigator.onLine). */
  online: () => boolean;
}

const pageClock = {
  now: () => performance.now(),
  setTimeout: (fn: () => void, ms: number) => globalThis.setTimeout(fn, ms),
};

export const browserTransport: Transport = {
  fetch: fetchTellingCertificates(
    (url, init) => globalThis.fetch(url, init),
    watchCertificates(typeof window === "undefined" ? undefined : window, pageClock),
    pageClock.now,
  ),
  timer: browserTimer,
  online: () => (typeof navigator === "undefined" ? true : navigator.onLine !== false),
};

// A smaller answer is read by response.json(): how it is decoded makes no difference there.
const DECODED_APART_FROM = 64 * 1024;

/**
 * The body as JSON, as `response.json()` reads it (UTF-8, a byte order mark dropped, anything
 * but JSON rejected). A large or unmeasured body is taken as bytes and turned into text by
 * TextDecoder: for a 100-episode drama's 3 MB record that is about half the time of
 * response.json() in Chromium, whose body decoder is the slower one, and no slower in
 * WebKitGTK. (Decoding chunk by chunk as they arrive was faster still in Chromium but slower
 * in WebKitGTK, whose streaming TextDecoder takes several times as long.)
 */
export async function readJson(response: Response): Promise<unknown> {
  const length = Number(response.headers.get("content-length") ?? Number.NaN);
  if (length < DECODED_APART_FROM) return response.json();
  return JSON.parse(new TextDecoder().decode(await response.arrayBuffer()));
}

/** A JSON object, the only shape the service answers in. */
function isEnvelope(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * Sends one request and answers its body as a JSON object, or rejects with a
 * `RequestFailure` once the answer has not begun within `waits.answerMs`, the
 * body is not in within `waits.bodyMs` after that, the connection fails or
 * breaks, or the body is not a JSON object. `signal` ends it early (a poll
 * giving up on its tick); that too rejects as "timeout".
 */
export async function fetchEnvelope(
  transport: Transport,
  url: string,
  init: RequestInit,
  waits: Waits = DEFAULT_WAITS,
  signal?: AbortSignal,
): Promise<Record<string, unknown>> {
  const controller = new AbortController();
  let ended: RequestFailure | undefined;
  let endWait: (failure: RequestFailure) => void = () => {};
  const waitEnded = new Promise<never>((_, reject) => {
    endWait = reject;
  });
  waitEnded.catch(() => {}); // raced below; unobserved once the request is done
  const end = (failure: RequestFailure) => {
    ended ??= failure;
    endWait(ended);
    controller.abort();
  };
  const onAbort = () => end(new RequestFailure("timeout", waits.answerMs));
  if (signal?.aborted) onAbort();
  signal?.addEventListener("abort", onAbort);
  let timer = transport.timer.setTimeout(
    () => end(new RequestFailure("timeout", waits.answerMs)),
    waits.answerMs,
  );
  try {
    let response: Response;
    try {
      response = await Promise.race([
        transport.fetch(url, { ...init, signal: controller.signal }),
        waitEnded,
      ]);
    } catch (error) {
      throw ended ?? classifyFetchError(error, transport.online() || isLoopbackUrl(url));
    }
    transport.timer.clearTimeout(timer);
    // A body that stops coming: the desktop engine may never settle it, so it ends here.
    timer = transport.timer.setTimeout(() => end(new RequestFailure("broken")), waits.bodyMs);
    let body: unknown;
    try {
      body = await Promise.race([readJson(response), waitEnded]);
    } catch (error) {
      // Not JSON at all (an HTML page) is another's answer; anything else broke on the way.
      throw ended ?? new RequestFailure(error instanceof SyntaxError ? "notService" : "broken");
    }
    if (!isEnvelope(body)) throw new RequestFailure("notService");
    return body;
  } finally {
    transport.timer.clearTimeout(timer);
    signal?.removeEventListener("abort", onAbort);
  }
}
