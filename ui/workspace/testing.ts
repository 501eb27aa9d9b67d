// Scripted stand-ins for the API client, shared by the workspace's tests:
// every call waits until the test answers it, so replies can be delivered in
// any order.

import type { Envelope } from "../core/api";
import type { WorkspaceApi } from "./store";

export interface Call {
  op: string;
  args: unknown[];
  settled: boolean;
  answer(reply: Envelope): void;
  fail(error: Error): void;
}

export interface ScriptedApi {
  api: WorkspaceApi;
  calls: Call[];
  /** Calls of `op` not answered yet, oldest first. */
  pending(op: string): Call[];
  /** Answers the oldest pending call of `op`. */
  answer(op: string, reply: Envelope): void;
  fail(op: string, error: Error): void;
  /** How many calls of `op` were sent. */
  count(op: string): number;
  /** Answers every future call of `op` at once with `reply`. */
  auto(op: string, reply: Envelope | ((...args: unknown[]) => Envelope)): void;
}

export function scriptedApi(): ScriptedApi {
  const calls: Call[] = [];
  const autos = new Map<string, Envelope | ((...args: unknown[]) => Envelope)>();
  const operation =
    (op: string) =>
    (...args: unknown[]): Promise<Envelope> => {
      const auto = autos.get(op);
      if (auto) {
        calls.push({ op, args, settled: true, answer() {}, fail() {} });
        return Promise.resolve(typeof auto === "function" ? auto(...args) : auto);
      }
      return new Promise((resolve, reject) => {
        const call: Call = {
          op,
          args,
          settled: false,
          answer(reply) {
            call.settled = true;
            resolve(reply);
          },
          fail(error) {
            call.settled = true;
            reject(error);
          },
        };
        calls.push(call);
      });
    };
  const table = (prefix: string) =>
    new Proxy({}, { get: (_target, name) => operation(`${prefix}.${String(name)}`) });
  const pending = (op: string) => calls.filter((c) => c.op === op && !c.settled);
  const oldest = (op: string) => {
    const call = pending(op)[0];
    if (!call) throw new Error(`no pending ${op}`);
    return call;
  };
  return {
    api: { drama: table("drama"), auth: table("auth") } as WorkspaceApi,
    calls,
    pending,
    answer: (op, reply) => oldest(op).answer(reply),
    fail: (op, error) => oldest(op).fail(error),
    count: (op) => calls.filter((c) => c.op === op).length,
    auto: (op, reply) => autos.set(op, reply),
  };
}
