// Every periodic activity of a screen (the workspace's drama and image polls,
// the gallery's cover poll) runs under a key in a scheduler the screen owns,
// so that leaving it stops all of them at once. Timers, periodic and one-shot,
// come from an injected clock, so tests drive them with fake time.

export interface Clock {
  setInterval(fn: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const browserClock: Clock = {
  setInterval: (fn, ms) => globalThis.setInterval(fn, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** What a tick sees of its own poll: `active` turns false once it is stopped or replaced. */
export interface PollRun {
  readonly key: string;
  readonly active: boolean;
}

/** A tick sends one request; the promise it returns settles when that request has ended. */
export type PollTick = (run: PollRun) => unknown;

interface Poll extends PollRun {
  active: boolean;
  handle: unknown;
  outstanding: boolean;
}

/**
 * Fixed-period polls: the first tick comes one period after the start, no
 * back-off, no limit. A tick is skipped while the previous request of the same
 * poll is still out, so an older answer can never land after a newer one.
 */
export class PollScheduler {
  private readonly polls = new Map<string, Poll>();

  constructor(private readonly clock: Clock) {}

  /** Starts a poll under `key`, stopping whatever ran there before. */
  start(key: string, periodMs: number, tick: PollTick): void {
    this.stop(key);
    const poll: Poll = { key, active: true, handle: undefined, outstanding: false };
    poll.handle = this.clock.setInterval(() => this.fire(poll, tick), periodMs);
    this.polls.set(key, poll);
  }

  stop(key: string): void {
    const poll = this.polls.get(key);
    if (!poll) return;
    poll.active = false;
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
    const settle = () => {
      poll.outstanding = false;
    };
    try {
      Promise.resolve(tick(poll)).then(settle, settle);
    } catch {
      // A tick that throws ends that tick only.
      settle();
    }
  }
}
