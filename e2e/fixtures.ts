/**
 * Shared fixtures of the browser tests. Specs import `test` and `expect` from
 * here instead of from "@playwright/test":
 *
 *   import { test, expect } from "../fixtures";
 *
 * What every test gets:
 *
 * - A stand-in for the shell's bridge `__SHELL_INTERNALS__`, installed in every
 *   page before its scripts run. It answers `load_token`, `save_token` and
 *   `clear_token`, keeping the token in the page origin's localStorage (key
 *   TOKEN_KEY) so that a reload keeps the session, and refuses every other
 *   command with an error string, like the real bridge. `test.use({ shellBridge:
 *   { fail: ["save_token"] } })` makes the listed commands reject, `{ missing:
 *   true }` leaves the global out (the page then runs as outside the shell).
 *   `bridgeCalls(page)` lists the commands the page has invoked so far.
 *
 * - `service`: the local service's development controls (see Service below):
 *   `uniqueEmail()`, `createAccount()`, `setBalance()`, `outbox()`,
 *   `latestCode()`, `fault()`, `clearFaults()`, `requests()`, `clearRequests()`,
 *   `reset()`. Faults a test sets are cleared when it ends. Prefer unique
 *   e-mails over `reset()`: data of other tests then does not matter.
 *
 * - `openSignedIn(options?)`: creates a verified account through the service,
 *   puts its token into the stand-in bridge's storage before the page loads,
 *   opens the app at "/" and waits for the signed-in top bar. Answers the
 *   account ({ email, password, displayName, token }).
 *
 * - `screenshot(page, name)`: writes e2e/artifacts/<name>.png (git-ignored).
 *
 * The service listens on SERVICE_URL, the built UI is served from APP_URL
 * (the config's baseURL, so `page.goto("/")` opens the app).
 */
import { test as base, expect, type Page } from "@playwright/test";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { loopback, ports } from "../scripts/ports.mjs";

export { expect };

export const SERVICE_PORT = ports.e2eService;
export const SERVICE_URL = loopback(SERVICE_PORT);
export const APP_URL = loopback(ports.e2eApp);
export const TOKEN_KEY = "__e2e_session_token";
export const ARTIFACTS_DIR = join(import.meta.dirname, "artifacts");

/** Operation names the service's fault control accepts (the API client's). */
export type Operation = `auth.${string}` | `drama.${string}`;
export type FaultKind =
  "error" | "http500" | "nonjson" | "empty" | "delay" | "reset" | "cut" | "stall";

export interface LoggedRequest {
  method: string;
  path: string;
  /** `authorization` reads "Bearer [redacted]": the service never keeps a token. */
  headers: Record<string, string>;
  /** The exact raw body text, "" when there was none; password members read "[redacted]". */
  body: string;
}

export interface OutboxMessage {
  email: string;
  code: string;
  sent_at: string;
}

export interface Account {
  email: string;
  password: string;
  displayName: string;
  token: string;
}

export interface AccountOptions {
  email?: string;
  password?: string;
  displayName?: string;
  balanceYuan?: number;
}

let emailCounter = 0;

/**
 * The local service's development controls, as the tests use them. Called from
 * the test process: the service refuses development requests from any page
 * (those carry an Origin), so never call them through `page.evaluate`.
 */
export class Service {
  readonly url = SERVICE_URL;

  private async call<T>(method: string, path: string, body?: unknown): Promise<T> {
    const response = await fetch(SERVICE_URL + path, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      throw new Error(`${method} ${path}: answer is not JSON: ${text.slice(0, 200)}`);
    }
    const envelope = parsed as { ok?: boolean; error?: string };
    if (envelope.ok !== true) {
      throw new Error(`${method} ${path} refused: ${envelope.error ?? text.slice(0, 200)}`);
    }
    return parsed as T;
  }

  /** An address no other test (or earlier run against the same service) uses. */
  uniqueEmail(prefix = "user"): string {
    emailCounter += 1;
    const stamp = `${Date.now().toString(36)}${process.pid.toString(36)}${emailCounter}`;
    return `${prefix}-${stamp}@example.com`;
  }

  /** A verified account with a signed-in session. */
  async createAccount(options: AccountOptions = {}): Promise<Account> {
    const email = options.email ?? this.uniqueEmail();
    const password = options.password ?? "secret123";
    const displayName = options.displayName ?? "测试用户";
    const body: Record<string, unknown> = { email, password, display_name: displayName };
    if (options.balanceYuan !== undefined) body.balance_yuan = options.balanceYuan;
    const { token } = await this.call<{ token: string }>("POST", "/__dev/accounts", body);
    return { email, password, displayName, token };
  }

  async setBalance(email: string, balanceYuan: number): Promise<void> {
    await this.call("POST", "/__dev/balance", { email, balance_yuan: balanceYuan });
  }

  async outbox(email: string): Promise<OutboxMessage[]> {
    const path = `/__dev/outbox?email=${encodeURIComponent(email)}`;
    return (await this.call<{ messages: OutboxMessage[] }>("GET", path)).messages;
  }

  /** The newest verification code sent to `email`, waiting until one arrives. */
  async latestCode(email: string): Promise<string> {
    let code = "";
    await expect
      .poll(
        async () => {
          const messages = await this.outbox(email);
          code = messages.at(-1)?.code ?? "";
          return code;
        },
        { message: `a verification code for ${email}` },
      )
      .not.toBe("");
    return code;
  }

  /**
   * Makes the service misbehave for `op`: "error" and "http500" answer
   * { ok: false, error }, "nonjson" an HTML page, "empty" nothing, "delay" waits
   * `ms` first, "reset" drops the connection, "cut" sends the real answer's headers
   * and half its body and then drops the connection, "stall" sends that half and
   * nothing more. `times` limits it to that many calls.
   * Chromium silently retries a request whose reused connection was reset, so
   * a "reset" with `times: 1` is spent on the first attempt and the retry
   * succeeds: give "reset" without `times` and clear it when done.
   */
  async fault(
    op: Operation,
    kind: FaultKind,
    options: { error?: string; ms?: number; times?: number } = {},
  ): Promise<void> {
    await this.call("POST", "/__dev/faults", { op, kind, ...options });
  }

  async clearFaults(): Promise<void> {
    await this.call("DELETE", "/__dev/faults");
  }

  /** Every API request the service received, oldest first. */
  async requests(): Promise<LoggedRequest[]> {
    return (await this.call<{ requests: LoggedRequest[] }>("GET", "/__dev/requests")).requests;
  }

  async clearRequests(): Promise<void> {
    await this.call("DELETE", "/__dev/requests");
  }

  /** Wipes every account, session, drama, outbox message, fault and log entry. */
  async reset(): Promise<void> {
    await this.call("POST", "/__dev/reset");
  }
}

export interface BridgeOptions {
  /** Leave `__SHELL_INTERNALS__` out, as when the page runs outside the shell. */
  missing?: boolean;
  /** Commands that reject with an error string. */
  fail?: string[];
}

export interface BridgeCall {
  cmd: string;
  args: Record<string, unknown>;
}

/**
 * Runs inside the page before its scripts: a frozen bridge like the shell's,
 * whose `invoke` answers a promise and rejects with a plain string.
 */
function installShellStandIn(config: { key: string; options: BridgeOptions }): void {
  const calls: BridgeCall[] = [];
  Object.defineProperty(window, "__e2eBridgeCalls", { value: calls });
  if (config.options.missing) return;
  const failing = new Set(config.options.fail ?? []);
  const invoke = (cmd: string, args: Record<string, unknown> = {}): Promise<unknown> => {
    calls.push({ cmd, args });
    if (failing.has(cmd)) return Promise.reject(`${cmd} failed`);
    switch (cmd) {
      case "load_token":
        return Promise.resolve(localStorage.getItem(config.key) ?? "");
      case "save_token":
        if (typeof args.token !== "string") return Promise.reject("save_token: missing token");
        localStorage.setItem(config.key, args.token);
        return Promise.resolve(null);
      case "clear_token":
        localStorage.removeItem(config.key);
        return Promise.resolve(null);
      default:
        return Promise.reject(`unknown command: ${cmd}`);
    }
  };
  Object.defineProperty(window, "__SHELL_INTERNALS__", {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
}

/**
 * Seeds the stored token once per tab, so a later sign-out and reload stick.
 * An init script: `page.addInitScript(seedToken, { key: TOKEN_KEY, token })`.
 */
export function seedToken(config: { key: string; token: string }): void {
  if (sessionStorage.getItem("__e2e_seeded")) return;
  sessionStorage.setItem("__e2e_seeded", "1");
  localStorage.setItem(config.key, config.token);
}

/** Commands the page has sent to the stand-in bridge since it loaded. */
export async function bridgeCalls(page: Page): Promise<BridgeCall[]> {
  return page.evaluate(
    () => (window as unknown as { __e2eBridgeCalls: BridgeCall[] }).__e2eBridgeCalls,
  );
}

/** The token the stand-in bridge holds for the page's origin ("" when none). */
export async function storedToken(page: Page): Promise<string> {
  return page.evaluate((key) => localStorage.getItem(key) ?? "", TOKEN_KEY);
}

export async function screenshot(page: Page, name: string): Promise<string> {
  await mkdir(ARTIFACTS_DIR, { recursive: true });
  const path = join(ARTIFACTS_DIR, `${name}.png`);
  await page.screenshot({ path });
  return path;
}

interface Fixtures {
  shellBridge: BridgeOptions;
  installBridge: void;
  service: Service;
  openSignedIn: (options?: AccountOptions) => Promise<Account>;
}

export const test = base.extend<Fixtures>({
  shellBridge: [{}, { option: true }],
  installBridge: [
    async ({ page, shellBridge }, use) => {
      await page.addInitScript(installShellStandIn, { key: TOKEN_KEY, options: shellBridge });
      await use();
    },
    { auto: true },
  ],
  service: async ({}, use) => {
    const service = new Service();
    await use(service);
    await service.clearFaults();
  },
  openSignedIn: async ({ page, service }, use) => {
    await use(async (options = {}) => {
      const account = await service.createAccount(options);
      await page.addInitScript(seedToken, { key: TOKEN_KEY, token: account.token });
      await page.goto("/");
      await expect(page.locator(".top")).toBeVisible();
      return account;
    });
  },
});
