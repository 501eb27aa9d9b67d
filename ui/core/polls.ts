// Every periodic activity of a screen (the workspace's drama and image polls,
// the gallery's cover poll) runs under a key in a scheduler the screen owns,
// so that leaving it stops all of them at once. Timers, periodic and one-shot,
// come from an injected clock, so tests drive them with fake time.

import { browserTimer, DEFAULT_WAITS, type Timer } from "./network";

export interface Clock extends Timer {
  setInterval(fn: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const browserClock: Clock = {
  ...browserTimer,
  setInterval: (fn, ms) => globalThis.setInterval(fn, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/**
 * What a tick sees of its own run: `active` turns false once the poll is
 * stopped or replaced, or the tick outlived its wait; `signal` aborts then,
 * so the tick's request ends with it.
 */
export interface PollRun {
  readonly key: string;
  readonly active: boolean;
  readonly signal: AbortSignal;
}

/** A tick that has not settled after this long is given up, and the poll goes on. */
export const TICK_WAIT_MS = DEFAULT_WAITS.answerMs;

/** A tick sends one request; the promise it returns settles when that request has ended. */
export type PollTick = (run: PollRun) => unknown;

interface Poll {
  key: string;
  active: boolean;
  handle: unknown;
  outstanding: boolean;
  tickWaitMs: number;
}

/**
 * Fixed-period polls: the first tick comes one period after the start, no
 * back-off, no limit. A tick is skipped while the previous request of the same
 * poll is still out, so an older answer can never land after a newer one; a
 * tick still out after its wait is aborted and has no say any more, so a hung
 * request never stops a poll, and a poll never has two requests out.
 */
export class PollScheduler {
  private readonly polls = new Map<string, Poll>();

  constructor(private readonly clock: Clock) {}

  /** Starts a poll under `key`, stopping whatever ran there before. */
  start(key: string, periodMs: number, tick: PollTick, tickWaitMs = TICK_WAIT_MS): void {
    this.stop(key);
    const poll: Poll = { key, active: true, handle: undefined, outstanding: false, tickWaitMs };
    poll.handle = this.clock.setInterval(() => this.fire(poll, tick), periodMs);
    this.polls.set(key, poll);
  }

  stop(key: string): void {
    const poll = this.polls.get(key);
    if (!poll) return;
    poll.active = false;
    poll.outstanding = false;
    this.clock.clearInterval(poll.handle);
    this.polls.delete(key);
  }

  has(key: string): boolean {
    return this.polls.has(key);
  }

  keys(): string[] {
    return [...this.polls.keys()];
  }

  stopAll(): void {
    for (const key of this.keys()) this.stop(key);
  }

  private fire(poll: Poll, tick: PollTick): void {
    if (!poll.active || poll.outstanding) return;
    poll.outstanding = true;
    const controller = new AbortController();
    let settled = false;
    const run: PollRun = {
      key: poll.key,
      get active() {
        return poll.active && !controller.signal.aborted;
      },
      signal: controller.signal,
    };
    const settle = () => {
      if (settled) return;
      settled = true;
      this.clock.clearTimeout(deadline);
      poll.outstanding = false;
    };
    const deadline = this.clock.setTimeout(() => {
      controller.abort();
      settle();
    }, poll.tickWaitMs);
    try {
      Promise.resolve(tick(run)).then(settle, settle);
    } catch {
      // A tick that throws ends that tick only.
      settle();
    }
  }
}
