import { randomBytes } from "node:crypto";
import type { Context } from "../context.js";
import { MSG, refuse } from "../errors.js";
import type { AccountRow } from "../store/rows.js";
import { insertSession, sessionAccount } from "../store/sessions.js";
import { sha256 } from "./secrets.js";

/** A random 256-bit bearer token; only its hash is kept. */
export function openSession(ctx: Context, accountId: number): string {
  const token = randomBytes(32).toString("base64url");
  const now = ctx.clock();
  insertSession(ctx.db, sha256(token), accountId, now, now + ctx.sessionTtlMs);
  return token;
}

/** The account behind an "authorization: Bearer …" header, or a 会话 refusal. */
export function authenticate(ctx: Context, header: string | undefined): AccountRow {
  const match = /^Bearer (\S+)$/.exec(header ?? "");
  if (!match?.[1]) return refuse(MSG.sessionMissing);
  const row = sessionAccount(ctx.db, sha256(match[1]));
  if (!row || row.expires_at <= ctx.clock()) return refuse(MSG.sessionExpired);
  const { expires_at: _expires, ...account } = row;
  return account;
}
