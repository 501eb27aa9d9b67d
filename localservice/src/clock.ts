/** Milliseconds since the epoch; tests inject their own to move time on. */
export type Clock = () => number;

export const systemClock: Clock = () => Date.now();

/**
 * Simulated work: every delay is divided by `speed`. All timers are tracked so
 * that a reset or shutdown stops them at once; a failing task is logged, never
 * allowed to take the process down.
 */
export class Scheduler {
  private readonly timers = new Set<NodeJS.Timeout>();

  constructor(
    private readonly speed: number,
    private readonly log: (line: string) => void,
  ) {}

  after(ms: number, task: () => void): void {
    const timer = setTimeout(
      () => {
        this.timers.delete(timer);
        try {
          task();
        } catch (error) {
          this.log(`background task failed: ${error instanceof Error ? error.stack : error}`);
        }
      },
      Math.max(0, Math.round(ms / this.speed)),
    );
    this.timers.add(timer);
  }

  cancelAll(): void {
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
  }
}
