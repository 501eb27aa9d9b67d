import { expect, onTestFinished } from "vitest";
import { Scheduler } from "../src/clock.js";
import { startService, type RunningService, type ServiceOptions } from "../src/service.js";

/**
 * The service's timers, except that while held, work whose time has come waits
 * (in firing order) instead of finishing. Tests that need several requests to
 * land before any background work completes hold it, whatever the machine's load.
 */
class HeldScheduler extends Scheduler {
  private held: (() => void)[] | undefined;

  override after(ms: number, task: () => void): void {
    super.after(ms, () => (this.held ? this.held.push(task) : task()));
  }

  override cancelAll(): void {
    super.cancelAll();
    if (this.held) this.held = [];
  }

  hold(): void {
    this.held ??= [];
  }

  /** Finishes the oldest held piece of work, waiting for one to come due. */
  async step(): Promise<void> {
    while (!this.held?.length) await new Promise((resolve) => setTimeout(resolve, 1));
    this.held.shift()!();
  }

  release(): void {
    const tasks = this.held ?? [];
    this.held = undefined;
    for (const task of tasks) task();
  }
}

export type Json = Record<string, any>;

export interface TestService extends RunningService {
  /** Sends a request as the page does and answers the parsed body. */
  call(method: string, path: string, body?: unknown, token?: string): Promise<Json>;
  /** A verified, signed-in account made through the development controls. */
  account(options?: {
    balance_yuan?: number;
    email?: string;
  }): Promise<{ email: string; token: string }>;
  /** Background work stops finishing until `step`, `release` or the end of the test. */
  hold(): void;
  /** While held: finishes the next piece of work to come due. */
  step(): Promise<void>;
  /** Finishes every held piece of work and lets the rest run freely again. */
  release(): void;
}

let counter = 0;
export const uniqueEmail = () => `user${process.pid}-${++counter}@example.com`;

export async function serve(options: Partial<ServiceOptions> = {}): Promise<TestService> {
  const scheduler = new HeldScheduler(options.speed ?? 1000, () => {});
  const service = await startService({
    port: 0,
    host: "127.0.0.1",
    db: ":memory:",
    speed: 1000,
    devControls: true,
    sessionTtlSeconds: 3600,
    log: () => {},
    scheduler,
    ...options,
  });
  const call = async (method: string, path: string, body?: unknown, token?: string) => {
    const headers: Record<string, string> = { "content-type": "application/json" };
    if (token) headers.authorization = `Bearer ${token}`;
    const response = await fetch(service.url + path, {
      method,
      headers,
      body: body === undefined ? undefined : typeof body === "string" ? body : JSON.stringify(body),
    });
    return (await response.json()) as Json;
  };
  return {
    ...service,
    call,
    hold: () => {
      scheduler.hold();
      // A failing test must not leave the next one waiting on held work.
      onTestFinished(() => scheduler.release());
    },
    step: () => scheduler.step(),
    release: () => scheduler.release(),
    async account(options = {}) {
      const email = options.email ?? uniqueEmail();
      const answer = await call("POST", "/__dev/accounts", {
        email,
        password: "secret123",
        display_name: "测试",
        ...options,
      });
      expect(answer.ok).toBe(true);
      return { email, token: answer.token as string };
    },
  };
}

/** Polls `read` until `done` holds for its value (no fixed sleeps). */
export async function until<T>(read: () => Promise<T>, done: (value: T) => boolean): Promise<T> {
  const deadline = Date.now() + 10_000;
  for (;;) {
    const value = await read();
    if (done(value)) return value;
    if (Date.now() > deadline)
      throw new Error(`condition not met; last value: ${JSON.stringify(value)}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

/** A drama whose world document and screenplays are all written. */
export async function writtenDrama(
  service: TestService,
  token: string,
  body: Json = {
    title: "重生之复仇千金",
    logline: "被害死的豪门千金重生回三年前",
    episode_count: 2,
  },
): Promise<Json> {
  const created = await service.call("POST", "/api/dramas/create", body, token);
  expect(created.ok).toBe(true);
  const answer = await until(
    () => service.call("GET", `/api/dramas/${created.drama_id}`, undefined, token),
    (a) => a.drama.status === "review" && !a.drama.cover_pending,
  );
  return answer.drama;
}
