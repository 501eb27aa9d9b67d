// The scripted stand-in for the API client that every test of a screen uses:
// each call waits until the test answers it (so replies can be delivered in
// any order) or is answered at once by a rule the test set. Answers are read
// through the client's own answer readers, so a scripted odd reply reaches the
// screen exactly as a real one would.

import { answerReaders, type ApiClient, type Envelope, type Operation } from "../core/api";

/** A reply: an answer, a failure without one, or an answer that arrives later. */
export type ScriptedReply = Envelope | Error | Promise<Envelope>;

export interface Call {
  op: string;
  args: unknown[];
  settled: boolean;
  answer(reply: Envelope): void;
  fail(error: Error): void;
}

export interface ScriptedApi {
  api: ApiClient;
  calls: Call[];
  /** Calls of `op` not answered yet, oldest first. */
  pending(op: string): Call[];
  /** Answers the oldest pending call of `op`. */
  answer(op: string, reply: Envelope): void;
  fail(op: string, error: Error): void;
  /** How many calls of `op` were sent. */
  count(op: string): number;
  /** The arguments of every call of `op`, oldest first. */
  argsOf(op: string): unknown[][];
  /** Answers every future call of `op` at once with `reply`. */
  auto(op: string, reply: Envelope | ((...args: unknown[]) => ScriptedReply)): void;
}

function readerOf(op: string): (raw: Envelope) => unknown {
  const reader = answerReaders[op as Operation];
  if (!reader) throw new Error(`the API client has no operation ${op}`);
  return reader;
}

export function scriptedApi(): ScriptedApi {
  const calls: Call[] = [];
  const autos = new Map<string, Envelope | ((...args: unknown[]) => ScriptedReply)>();
  const operation =
    (op: string) =>
    (...args: unknown[]): Promise<unknown> => {
      const read = readerOf(op);
      const auto = autos.get(op);
      if (auto) {
        calls.push({ op, args, settled: true, answer() {}, fail() {} });
        const reply = typeof auto === "function" ? auto(...args) : auto;
        return Promise.resolve(reply).then((raw) => {
          if (raw instanceof Error) throw raw;
          return read(raw);
        });
      }
      return new Promise((resolve, reject) => {
        const call: Call = {
          op,
          args,
          settled: false,
          answer(reply) {
            call.settled = true;
            resolve(read(reply));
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
    api: { drama: table("drama"), auth: table("auth") } as ApiClient,
    calls,
    pending,
    answer: (op, reply) => oldest(op).answer(reply),
    fail: (op, error) => oldest(op).fail(error),
    count: (op) => calls.filter((c) => c.op === op).length,
    argsOf: (op) => calls.filter((c) => c.op === op).map((c) => c.args),
    auto: (op, reply) => autos.set(op, reply),
  };
}
