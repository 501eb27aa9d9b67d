// The one way a screen ties a plain-TypeScript object to its mounted
// component: `useEffect(() => lifetime.mount(), [lifetime])`, the object made
// once per component. The first mount starts it; an unmount stops it at once
// (timers and late replies included); a mount after that resumes it without
// starting again. So React StrictMode's immediate unmount and remount keep
// one object and send no request twice.

export interface LifetimeSteps {
  start(): void;
  stop(): void;
  resume(): void;
}

export class Lifetime {
  private started = false;

  constructor(private readonly steps: LifetimeSteps) {}

  /** Returns the unmount. */
  mount(): () => void {
    if (this.started) this.steps.resume();
    else {
      this.started = true;
      this.steps.start();
    }
    return () => this.steps.stop();
  }
}
