// The client against the service contract (contract/operations.json), which the local
// service's routes and the exporter's reader are checked against too: an operation, method,
// path or session word changed on one side only fails here.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SESSION_WORDS } from "./session";

interface ContractOperation {
  name: string;
  method: string;
  /** "{name}" stands for one path parameter, filled from the call's leading arguments. */
  path: string;
  session: boolean;
  /** A body member that tells this operation apart from others on its method and path. */
  bodyHas?: string;
}

const contract: { sessionRefusalWords: string[]; operations: ContractOperation[] } = JSON.parse(
  readFileSync(
    join(dirname(fileURLToPath(import.meta.url)), "../../contract/operations.json"),
    "utf8",
  ),
);

type Api = typeof import("./api");
type Call = (...args: unknown[]) => Promise<unknown>;

let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(() => {
  fetchMock = vi.fn(async () => new Response('{"ok":true}'));
  vi.stubGlobal("fetch", fetchMock);
  vi.stubGlobal("__SHELL_INTERNALS__", Object.freeze({ invoke: async () => "tok-1" }));
});
afterEach(() => {
  vi.unstubAllGlobals();
});

/** The client's operations by name, as its `auth` and `drama` tables hold them. */
function clientOperations(api: Api): Map<string, Call> {
  const table = new Map<string, Call>();
  for (const [group, calls] of Object.entries(api.apiClient)) {
    for (const [name, call] of Object.entries(calls)) table.set(`${group}.${name}`, call as Call);
  }
  return table;
}

/** Calls an operation with distinct values for its path parameters, then fillers. */
async function request(api: Api, op: ContractOperation) {
  const params = op.path.match(/\{\w+\}/g) ?? [];
  const values = params.map((_, i) => `p${i + 1}`);
  await clientOperations(api).get(op.name)!(...values, "a", "b", "c");
  const [url, init] = fetchMock.mock.lastCall as [string, RequestInit];
  let path = op.path;
  for (const value of values) path = path.replace(/\{\w+\}/, value);
  const headers = init.headers as Record<string, string>;
  const body: unknown = init.body === undefined ? undefined : JSON.parse(init.body as string);
  return { url, expectedPath: path, method: init.method, signed: "authorization" in headers, body };
}

describe("the client against the service contract", () => {
  it("has exactly the contract's operations, each with an answer reader", async () => {
    const api = await import("./api");
    const names = contract.operations.map((op) => op.name).sort();
    expect([...clientOperations(api).keys()].sort()).toEqual(names);
    expect(Object.keys(api.answerReaders).sort()).toEqual(names);
  });

  it.each(contract.operations.map((op) => [op.name, op] as const))(
    "%s: method, path and session as the contract says",
    async (_name, op) => {
      const api = await import("./api");
      const sent = await request(api, op);
      expect(new URL(sent.url).origin + sent.expectedPath).toBe(sent.url);
      expect(sent.method).toBe(op.method);
      expect(sent.signed).toBe(op.session);
    },
  );

  it("tells operations on one method and path apart by the contract's body member", async () => {
    const api = await import("./api");
    for (const op of contract.operations.filter((o) => o.bodyHas)) {
      const { body } = await request(api, op);
      expect(body, op.name).toHaveProperty([op.bodyHas!]);
      const twins = contract.operations.filter(
        (o) => o !== op && o.method === op.method && o.path === op.path,
      );
      expect(twins.length, `${op.name} shares its path`).toBeGreaterThan(0);
      for (const twin of twins) {
        const sent = await request(api, twin);
        expect(Object.hasOwn(Object(sent.body), op.bodyHas!), twin.name).toBe(false);
      }
    }
  });

  it("reads a dead session by the contract's words", () => {
    expect(SESSION_WORDS).toEqual(contract.sessionRefusalWords);
  });
});
