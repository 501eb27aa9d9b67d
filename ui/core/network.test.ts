import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  browserTimer,
  DEFAULT_WAITS,
  fetchEnvelope,
  mayHaveArrived,
  RequestFailure,
  type FailureKind,
  type Transport,
} from "./network";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

const encode = (text: string) => new TextEncoder().encode(text);
const record = JSON.stringify({
  ok: true,
  drama: { title: "重生千金", logline: "一".repeat(200) },
});

/** A body that sends `sent` and then, per `end`, closes, errors (a reset) or never ends. */
function streamed(sent: string, end: "close" | "reset" | "hang", length?: number): Response {
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      controller.enqueue(encode(sent));
      if (end === "close") controller.close();
      if (end === "reset") controller.error(new TypeError("network connection was lost"));
    },
  });
  const headers: Record<string, string> = {};
  if (length !== undefined) headers["content-length"] = String(length);
  return new Response(body, { headers });
}

/** The network as a test scripts it; `aborted` tells whether the page aborted the request. */
function network(answer: (signal: AbortSignal) => Promise<Response>, online = true) {
  const seen: { signal?: AbortSignal } = {};
  const transport: Transport = {
    fetch: (_url, init) => {
      seen.signal = init.signal ?? undefined;
      return answer(init.signal!);
    },
    timer: browserTimer,
    online: () => online,
  };
  return { transport, aborted: () => seen.signal?.aborted === true };
}

const never = () => new Promise<Response>(() => {});

/** Runs one request to its end on the fake clock; answers its result or its failure. */
async function outcome(transport: Transport, signal?: AbortSignal) {
  const result = fetchEnvelope(
    transport,
    "https://api.test/x",
    { method: "GET" },
    DEFAULT_WAITS,
    signal,
  )
    .then((body) => ({ body }))
    .catch((error: unknown) => ({ error }));
  await vi.advanceTimersByTimeAsync(DEFAULT_WAITS.answerMs + DEFAULT_WAITS.bodyMs + 1);
  return result;
}

describe("a request that does not bring the service's answer", () => {
  const half = record.slice(0, record.length / 2);
  // case → how the network behaves → the failure's kind, and whether the page aborted it
  // prettier-ignore
  const cases: [string, () => Promise<Response>, FailureKind, boolean, boolean?][] = [
    ["a request that never answers", never, "timeout", true],
    ["a body that never ends (a reset the engine never settles)", async () => streamed(half, "hang"), "broken", true],
    ["a large body that never ends", async () => streamed(half, "hang", 1 << 20), "broken", true],
    ["a body cut halfway by a reset", async () => streamed(half, "reset", record.length), "broken", false],
    ["a body cut halfway, unmeasured", async () => streamed(half, "reset"), "broken", false],
    ["a captive portal's page with status 200", async () => new Response("<html><body>请先登录 Wi-Fi</body></html>"), "notService", false],
    ["a proxy's 502 page", async () => new Response("<h1>502 Bad Gateway</h1>", { status: 502 }), "notService", false],
    ["an empty body", async () => new Response(""), "notService", false],
    ["JSON that is not an object", async () => new Response("[1,2]"), "notService", false],
    ["a refused connection", async () => Promise.reject(new TypeError("Failed to fetch")), "unreachable", false],
    ["a refused certificate", async () => Promise.reject(new TypeError("The certificate for this server is invalid.")), "certificate", false],
    ["no network at all", async () => Promise.reject(new TypeError("Load failed")), "offline", false, false],
  ];

  it.each(cases)("%s: fails as %s", async (_case, answer, kind, aborts, online = true) => {
    const net = network(answer, online);
    const result = await outcome(net.transport);
    expect(result).toEqual({ error: expect.any(RequestFailure) });
    const failure = (result as { error: RequestFailure }).error;
    expect(failure.kind).toBe(kind);
    // Said in Chinese: never the engine's English words.
    expect(failure.message).toMatch(/^[^A-Za-z]+$/);
    expect(net.aborted()).toBe(aborts);
  });

  it("ends at its wait, not before", async () => {
    const net = network(never);
    let failure: unknown;
    void fetchEnvelope(net.transport, "https://api.test/x", {}).catch(
      (e: unknown) => (failure = e),
    );
    await vi.advanceTimersByTimeAsync(DEFAULT_WAITS.answerMs - 1);
    expect(failure).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(failure).toMatchObject({ kind: "timeout", message: "服务 15 秒内没有回应" });
  });

  it("ends at once when its caller gives up on it", async () => {
    const net = network(never);
    const caller = new AbortController();
    let failure: unknown;
    void fetchEnvelope(net.transport, "https://api.test/x", {}, DEFAULT_WAITS, caller.signal).catch(
      (e: unknown) => (failure = e),
    );
    await vi.advanceTimersByTimeAsync(10);
    caller.abort();
    await vi.advanceTimersByTimeAsync(0);
    expect(failure).toMatchObject({ kind: "timeout" });
    expect(net.aborted()).toBe(true);
  });

  it("tells which failures may have reached the service", () => {
    const reached = (kind: FailureKind) => mayHaveArrived(new RequestFailure(kind));
    expect(["timeout", "broken", "notService"].every((k) => reached(k as FailureKind))).toBe(true);
    expect(["unreachable", "certificate", "offline"].some((k) => reached(k as FailureKind))).toBe(
      false,
    );
  });
});

describe("the service's answer", () => {
  it.each([
    ["whole", async () => streamed(record, "close", encode(record).length)],
    ["large and unmeasured", async () => streamed(record, "close")],
    [
      "a refusal with status 500",
      async () => new Response('{"ok":false,"error":"忙"}', { status: 500 }),
    ],
  ])("%s is read as it came, and the waits leave nothing behind", async (_case, answer) => {
    const net = network(answer);
    const result = await outcome(net.transport);
    expect(result).toEqual({ body: JSON.parse(await (await answer()).text()) });
    expect(net.aborted()).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("a slow service that answers within the wait is waited for", async () => {
    const net = network(
      () =>
        new Promise((resolve) => setTimeout(() => resolve(new Response('{"ok":true}')), 14_000)),
    );
    await expect(outcome(net.transport)).resolves.toEqual({ body: { ok: true } });
  });
});
