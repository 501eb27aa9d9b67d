// The service's routes against the service contract (contract/operations.json), which the
// window's client and the exporter's reader are checked against too: an operation, method,
// path or session refusal changed on one side only fails here.
import { readFileSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Context } from "../src/context.js";
import { MSG } from "../src/errors.js";
import { apiRoutes } from "../src/http/routes.js";
import type { Work } from "../src/work.js";
import { serve, type TestService } from "./helpers.js";

interface ContractOperation {
  name: string;
  method: string;
  /** "{name}" stands for one path parameter. */
  path: string;
  session: boolean;
  /** A body member that tells this operation apart from others on its method and path. */
  bodyHas?: string;
}

const contract: { sessionRefusalWords: string[]; operations: ContractOperation[] } = JSON.parse(
  readFileSync(new URL("../../contract/operations.json", import.meta.url), "utf8"),
);

const namesSession = (error: unknown) =>
  typeof error === "string" && contract.sessionRefusalWords.some((word) => error.includes(word));

// Building the table runs no handler, so it needs neither a store nor a scheduler.
const routes = apiRoutes({} as Context, {} as Work);

describe("the routes against the service contract", () => {
  it("are exactly the contract's operations, methods and paths", () => {
    const byName = (a: { name: string }, b: { name: string }) => a.name.localeCompare(b.name);
    const served = routes.map((r) => ({
      name: r.op,
      method: r.method,
      path: "/" + r.path.join("/"),
    }));
    const written = contract.operations.map((op) => ({
      name: op.name,
      method: op.method,
      path: op.path.replace(/\{\w+\}/g, ":id"),
    }));
    expect(served.sort(byName)).toEqual(written.sort(byName));
  });

  it("tell operations on one method and path apart by the contract's body member", () => {
    for (const op of contract.operations) {
      const { when } = routes.find((r) => r.op === op.name)!;
      if (op.bodyHas) {
        expect(when?.({ [op.bodyHas]: "" }), op.name).toBe(true);
        expect(when?.({}), op.name).toBe(false);
      } else {
        expect(when, op.name).toBeUndefined();
      }
    }
  });

  it("refuse a missing or dead session with the contract's words", () => {
    expect(namesSession(MSG.sessionMissing)).toBe(true);
    expect(namesSession(MSG.sessionExpired)).toBe(true);
  });
});

describe("the session each operation needs, over HTTP", () => {
  let service: TestService;
  beforeAll(async () => {
    service = await serve();
  });
  afterAll(() => service.close());

  it.each(contract.operations.map((op) => [op.name, op] as const))("%s", async (_name, op) => {
    const path = op.path.replace(/\{\w+\}/g, "1");
    const body = op.method === "POST" ? (op.bodyHas ? { [op.bodyHas]: "" } : {}) : undefined;
    for (const token of [undefined, "not-a-session"]) {
      const answer = await service.call(op.method, path, body, token);
      expect(answer.error, `${op.name} with token ${token}`).not.toBe(MSG.notFound);
      expect(namesSession(answer.error), `${op.name} with token ${token}`).toBe(op.session);
    }
  });
});
