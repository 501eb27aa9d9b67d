// The session decisions of the application root, free of React so that tests
// can drive every branch directly.
import type { BalanceAnswer } from "./api";

export interface AccountInfo {
  name: string;
  balance: number;
  /** The sign-in e-mail, where the service names it: the drafts on disk are kept under it. */
  email?: string;
}

export type RefreshResult = "ok" | "invalid" | "neterr";

/** Words by which the service's `balance` refusal names a dead session (contract/operations.json). */
export const SESSION_WORDS = ["token", "会话", "session"];

/** Case-sensitive on purpose: "Token expired" is not read as a dead session. */
export function namesSession(error: string): boolean {
  return SESSION_WORDS.some((word) => error.includes(word));
}

/** Reads an `auth.balance` answer: the account info on success, else why not. */
export function readBalanceAnswer(
  answer: BalanceAnswer,
): { result: "ok"; account: AccountInfo } | { result: "invalid" | "neterr" } {
  if (answer.ok === true) {
    return {
      result: "ok",
      account: {
        name: typeof answer.display_name === "string" ? answer.display_name : "",
        balance: typeof answer.balance_yuan === "number" ? answer.balance_yuan : 0,
        email: answer.email || undefined,
      },
    };
  }
  const error = typeof answer.error === "string" ? answer.error : "";
  return { result: namesSession(error) ? "invalid" : "neterr" };
}

/** Where the session token is kept: the shell's token store, through the bridge. */
export interface TokenStore {
  load: () => Promise<string>;
  save: (token: string) => Promise<void>;
  clear: () => Promise<void>;
}

export interface StartupSteps {
  loadToken: () => Promise<string>;
  refreshAccount: () => Promise<RefreshResult>;
  clearToken: () => Promise<void>;
}

/**
 * Start-up: no stored token means signed out without asking the service; a
 * session the service refuses is forgotten; anything else, a network failure
 * included, keeps the user signed in.
 */
export async function decideSignedIn(steps: StartupSteps): Promise<boolean> {
  const token = await steps.loadToken();
  if (!token) return false;
  if ((await steps.refreshAccount()) === "invalid") {
    await steps.clearToken();
    return false;
  }
  return true;
}

/** "¥" and the amount with exactly two decimals: 12.5 → "¥12.50". */
export function formatYuan(amount: number): string {
  return `¥${amount.toFixed(2)}`;
}

/**
 * The avatar letter: the name's first code point, so a character outside the
 * Basic Multilingual Plane is not cut in half. "我" when there is no name.
 */
export function avatarLetter(account: AccountInfo | null): string {
  const first = account?.name.codePointAt(0);
  return first === undefined ? "我" : String.fromCodePoint(first);
}

/**
 * Whose drafts these are: the e-mail, else the name shown, else one shared
 * name when the service has not answered yet.
 */
export function draftOwner(account: AccountInfo | null): string {
  return account?.email || account?.name || "default";
}
