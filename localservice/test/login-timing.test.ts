import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { serve, uniqueEmail, type TestService } from "./helpers.js";

// Counts the password hashing the service does, without timing anything.
const hashing = vi.hoisted(() => ({ calls: 0 }));
vi.mock("node:crypto", async (original) => {
  const crypto = await original<typeof import("node:crypto")>();
  const scrypt = (...args: unknown[]) => {
    hashing.calls += 1;
    return (crypto.scrypt as (...a: unknown[]) => void)(...args);
  };
  return { ...crypto, default: { ...crypto, scrypt }, scrypt };
});

let service: TestService;

beforeAll(async () => {
  service = await serve();
});
afterAll(() => service.close());

describe("signing in does not tell which addresses exist", () => {
  it("hashes the password once, whether the address is known or not", async () => {
    const { email } = await service.account();
    const work: Record<string, number> = {};
    for (const [name, address] of [
      ["known", email],
      ["unknown", uniqueEmail()],
    ] as const) {
      hashing.calls = 0;
      const answer = await service.call("POST", "/api/platform/login", {
        email: address,
        password: "wrong-password",
      });
      expect(answer).toEqual({ ok: false, error: "邮箱或密码错误" });
      work[name] = hashing.calls;
    }
    expect(work).toEqual({ known: 1, unknown: 1 });
  });
});
