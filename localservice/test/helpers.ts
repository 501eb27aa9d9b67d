import { expect } from "vitest";
import { startService, type RunningService, type ServiceOptions } from "../src/service.js";

export type Json = Record<string, any>;

export interface TestService extends RunningService {
  /** Sends a request as the page does and answers the parsed body. */
  call(method: string, path: string, body?: unknown, token?: string): Promise<Json>;
  /** A verified, signed-in account made through the development controls. */
  account(options?: {
    balance_yuan?: number;
    email?: string;
  }): Promise<{ email: string; token: string }>;
}

let counter = 0;
export const uniqueEmail = () => `user${process.pid}-${++counter}@example.com`;

export async function serve(options: Partial<ServiceOptions> = {}): Promise<TestService> {
  const service = await startService({
    port: 0,
    host: "127.0.0.1",
    db: ":memory:",
    speed: 1000,
    devControls: true,
    sessionTtlSeconds: 3600,
    log: () => {},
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
