// Coming back by itself after a load failed for want of the service: a
// screen that could not load (the gallery's list, an open drama, the account
// at start-up) tries again after a gentle backoff, when the window gets the
// focus and when the engine says the network is back, one attempt at a time,
// until its owner says it succeeded or goes away.

import type { Timer } from "./network";

/** Where the page hears that the service may answer again. */
export interface Wakeups {
  subscribe(wake: () => void): () => void;
}

/** The window getting the focus, and the engine's `online` event. */
export const windowWakeups: Wakeups = {
  subscribe(wake) {
    window.addEventListener("focus", wake);
    window.addEventListener("online", wake);
    return () => {
      window.removeEventListener("focus", wake);
      window.removeEventListener("online", wake);
    };
  },
};

/** The waits before each automatic attempt; the last one repeats. */
export const RETRY_DELAYS_MS: readonly number[] = [5_000, 10_000, 20_000, 40_000, 60_000];

export class Recovery {
  private active = false;
  private running = false;
  private step = 0;
  private pending: unknown = undefined;
  private unsubscribe: (() => void) | undefined;

  /**
   * `attempt` loads again and reports its outcome through `failed` or
   * `succeeded`; it should not reject.
   */
  constructor(
    private readonly attempt: () => Promise<unknown>,
    private readonly timer: Timer,
    private readonly wakeups: Wakeups,
  ) {}

  /** True from a failure until a success or `stop`. */
  get recovering(): boolean {
    return this.active;
  }

  /** The load failed: recover, unless already recovering. */
  failed(): void {
    if (this.active) return;
    this.active = true;
    this.step = 0;
    this.unsubscribe = this.wakeups.subscribe(() => void this.run());
    this.schedule();
  }

  /** The load succeeded: nothing more to do. */
  succeeded(): void {
    this.stop();
  }

  stop(): void {
    this.active = false;
    this.timer.clearTimeout(this.pending);
    this.pending = undefined;
    this.unsubscribe?.();
    this.unsubscribe = undefined;
  }

  private schedule(): void {
    this.timer.clearTimeout(this.pending);
    const delay = RETRY_DELAYS_MS[Math.min(this.step, RETRY_DELAYS_MS.length - 1)]!;
    this.pending = this.timer.setTimeout(() => void this.run(), delay);
  }

  // A wakeup while an attempt is out does nothing: focus and `online` together send one.
  private async run(): Promise<void> {
    if (!this.active || this.running) return;
    this.timer.clearTimeout(this.pending);
    this.running = true;
    try {
      await this.attempt();
    } catch {
      // The owner reports outcomes itself; a throw counts as one more failure.
    } finally {
      this.running = false;
    }
    if (!this.active) return;
    this.step += 1;
    this.schedule();
  }
}
