import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { answerReaders, type DramaListAnswer, type Envelope } from "../core/api";
import type { Clock } from "../core/polls";
import type { DramaListItem } from "../core/records";
import { COVER_POLL_MS, GalleryStore, type GalleryState } from "./galleryStore";

const pending: DramaListItem = { id: 1, title: "待封面", status: "draft", cover_pending: true };
const covered: DramaListItem = { id: 1, title: "待封面", status: "draft", cover_url: "c.png" };
const other: DramaListItem = { id: 2, title: "旧剧", status: "review", cover_url: "o.png" };

// A request the test answers when it wants to, so replies can arrive late and
// out of order; answers are read as the API client reads them.
type Request = { resolve: (reply: Envelope) => void; reject: (err: Error) => void };
const read = answerReaders["drama.list"];

function setup() {
  const requests: Request[] = [];
  const list = vi.fn(
    () =>
      new Promise<DramaListAnswer>((resolve, reject) =>
        requests.push({ resolve: (reply) => resolve(read(reply)), reject }),
      ),
  );
  const clock: Clock = {
    setInterval: vi.fn((tick: () => void, ms: number) => setInterval(tick, ms)),
    clearInterval: vi.fn((handle: unknown) => clearInterval(handle as number)),
    setTimeout: (fn: () => void, ms: number) => setTimeout(fn, ms),
    clearTimeout: (handle: unknown) => clearTimeout(handle as number),
  };
  const states: GalleryState[] = [];
  const store = new GalleryStore({ list, clock });
  store.subscribe(() => states.push(store.getState()));
  const answer = async (i: number, reply: Envelope) => {
    requests[i].resolve(reply);
    await vi.advanceTimersByTimeAsync(0);
  };
  const tick = (n = 1) => vi.advanceTimersByTimeAsync(n * COVER_POLL_MS);
  return { store, list, clock, requests, states, answer, tick };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("loading the list", () => {
  it("shows loading until the full load answers, then the dramas", async () => {
    const t = setup();
    void t.store.start();
    expect(t.store.getState()).toEqual({ dramas: [], loading: true });
    await t.answer(0, { ok: true, dramas: [other] });
    expect(t.store.getState()).toEqual({ dramas: [other], loading: false });
  });

  it("drops entries that are not dramas", async () => {
    const t = setup();
    void t.store.start();
    await t.answer(0, { ok: true, dramas: [null, "x", pending] });
    expect(t.store.getState().dramas).toEqual([pending]);
    expect(t.store.isPolling()).toBe(true);
    t.store.dispose();
  });

  it.each<[string, (r: Request) => void]>([
    ["refused", (r) => r.resolve({ ok: false, error: "会话过期" })],
    ["thrown", (r) => r.reject(new SyntaxError("Unexpected token <"))],
    ["absent dramas", (r) => r.resolve({ ok: true })],
  ])("a %s first load ends loading with an empty list", async (_name, settle) => {
    const t = setup();
    void t.store.start();
    settle(t.requests[0]);
    await vi.advanceTimersByTimeAsync(0);
    expect(t.store.getState()).toEqual({ dramas: [], loading: false });
    expect(t.store.isPolling()).toBe(false);
  });
});

describe("cover poll", () => {
  it("reloads quietly every 3 s, 30 times, then stops on the 31st tick", async () => {
    const t = setup();
    void t.store.start();
    await t.answer(0, { ok: true, dramas: [pending, other] });
    expect(t.clock.setInterval).toHaveBeenCalledTimes(1);
    expect(t.clock.setInterval).toHaveBeenCalledWith(expect.any(Function), 3000);

    for (let reload = 1; reload <= 30; reload++) {
      await t.tick();
      expect(t.list).toHaveBeenCalledTimes(1 + reload);
      // Quiet: the grid stays while the reload runs.
      expect(t.store.getState().loading).toBe(false);
      await t.answer(reload, { ok: true, dramas: [pending, other] });
    }
    expect(t.store.isPolling()).toBe(true);
    await t.tick();
    expect(t.store.isPolling()).toBe(false);
    expect(t.clock.clearInterval).toHaveBeenCalledTimes(1);
    await t.tick(5);
    expect(t.list).toHaveBeenCalledTimes(31);
    // Only one timer ever ran, though every reply still had a pending cover.
    expect(t.clock.setInterval).toHaveBeenCalledTimes(1);
  });

  it("does not start while no cover is pending", async () => {
    const t = setup();
    void t.store.start();
    await t.answer(0, { ok: true, dramas: [other] });
    await t.tick(3);
    expect(t.clock.setInterval).not.toHaveBeenCalled();
    expect(t.list).toHaveBeenCalledTimes(1);
  });

  it("stops as soon as a reload brings every cover", async () => {
    const t = setup();
    void t.store.start();
    await t.answer(0, { ok: true, dramas: [pending, other] });
    await t.tick(2);
    await t.answer(1, { ok: true, dramas: [pending, other] });
    expect(t.store.isPolling()).toBe(true);
    await t.answer(2, { ok: true, dramas: [covered, other] });
    expect(t.store.getState().dramas).toEqual([covered, other]);
    expect(t.store.isPolling()).toBe(false);
    await t.tick(3);
    expect(t.list).toHaveBeenCalledTimes(3);
  });

  it("keeps polling through refused and failed reloads", async () => {
    const t = setup();
    void t.store.start();
    await t.answer(0, { ok: true, dramas: [pending] });
    await t.tick();
    t.requests[1].reject(new TypeError("Failed to fetch"));
    await t.tick();
    await t.answer(2, { ok: false, error: "忙" });
    expect(t.store.getState().dramas).toEqual([pending]);
    expect(t.store.isPolling()).toBe(true);
    await t.tick();
    expect(t.list).toHaveBeenCalledTimes(4);
  });

  it("ticks do not wait for the previous reload to answer", async () => {
    const t = setup();
    void t.store.start();
    await t.answer(0, { ok: true, dramas: [pending] });
    await t.tick(3);
    expect(t.list).toHaveBeenCalledTimes(4);
  });

  it("stops on dispose, and replies arriving afterwards change nothing", async () => {
    const t = setup();
    void t.store.start();
    await t.answer(0, { ok: true, dramas: [pending] });
    await t.tick();
    t.store.dispose();
    expect(t.clock.clearInterval).toHaveBeenCalledTimes(1);
    const seen = t.states.length;
    await t.answer(1, { ok: true, dramas: [pending, other] });
    await t.tick(3);
    expect(t.states).toHaveLength(seen);
    expect(t.list).toHaveBeenCalledTimes(2);
    expect(t.clock.setInterval).toHaveBeenCalledTimes(1);
  });

  it("a full load answering after dispose starts nothing", async () => {
    const t = setup();
    void t.store.start();
    t.store.dispose();
    await t.answer(0, { ok: true, dramas: [pending] });
    expect(t.clock.setInterval).not.toHaveBeenCalled();
    expect(t.store.getState().loading).toBe(true);
  });

  it("a reload answering after its poll stopped itself does not start another", async () => {
    const t = setup();
    void t.store.start();
    await t.answer(0, { ok: true, dramas: [pending] });
    await t.tick(30);
    await t.tick();
    expect(t.store.isPolling()).toBe(false);
    // The 30th reload answers late, its cover still pending.
    await t.answer(30, { ok: true, dramas: [pending, other] });
    expect(t.store.getState().dramas).toEqual([pending, other]);
    expect(t.store.isPolling()).toBe(false);
    await t.tick(3);
    expect(t.clock.setInterval).toHaveBeenCalledTimes(1);
    expect(t.list).toHaveBeenCalledTimes(31);
  });

  it("an older reply arriving after a newer one neither shows stale covers nor restarts", async () => {
    const t = setup();
    void t.store.start();
    await t.answer(0, { ok: true, dramas: [pending] });
    await t.tick(2);
    await t.answer(2, { ok: true, dramas: [covered] });
    expect(t.store.isPolling()).toBe(false);
    await t.answer(1, { ok: true, dramas: [pending] });
    expect(t.store.getState().dramas).toEqual([covered]);
    expect(t.store.isPolling()).toBe(false);
    expect(t.clock.setInterval).toHaveBeenCalledTimes(1);
  });
});
