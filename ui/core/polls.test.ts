import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PollScheduler, browserClock } from "./polls";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("PollScheduler", () => {
  it("ticks one period after the start, at a fixed period, skipping while a request is out", async () => {
    const polls = new PollScheduler(browserClock);
    const answers: Array<() => void> = [];
    const tick = vi.fn(() => new Promise<void>((resolve) => answers.push(resolve)));
    polls.start("k", 1000, tick);
    await vi.advanceTimersByTimeAsync(999);
    expect(tick).toHaveBeenCalledTimes(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(tick).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(3000); // the first request is still out
    expect(tick).toHaveBeenCalledTimes(1);
    answers[0]();
    await vi.advanceTimersByTimeAsync(999);
    expect(tick).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1); // back on the fixed grid at 5000
    expect(tick).toHaveBeenCalledTimes(2);
  });

  it("replaces a poll under the same key and stops all at once", async () => {
    const polls = new PollScheduler(browserClock);
    const first = vi.fn();
    const second = vi.fn();
    polls.start("k", 1000, first);
    polls.start("k", 1000, second);
    polls.start("other", 1000, second);
    await vi.advanceTimersByTimeAsync(1000);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(2);
    polls.stopAll();
    expect(polls.keys()).toEqual([]);
    await vi.advanceTimersByTimeAsync(5000);
    expect(second).toHaveBeenCalledTimes(2);
  });

  it("keeps ticking after a tick that rejects or throws", async () => {
    const polls = new PollScheduler(browserClock);
    const tick = vi
      .fn()
      .mockRejectedValueOnce(new Error("net"))
      .mockImplementationOnce(() => {
        throw new Error("bug");
      })
      .mockResolvedValue(undefined);
    polls.start("k", 100, tick);
    await vi.advanceTimersByTimeAsync(300);
    expect(tick).toHaveBeenCalledTimes(3);
  });
});
