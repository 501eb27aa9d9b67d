import type { Context } from "../context.js";
import { refuse } from "../errors.js";
import { SIGNUP_GIFT_FEN, toFen } from "../money.js";
import {
  findByEmail,
  hashPassword,
  openSession,
  readDisplayName,
  readPassword,
} from "../ops/accounts.js";
import { email as readEmail, type Body } from "../validate.js";

/** Development set-up: a verified account with a session, created or replaced. */
export async function devAccount(ctx: Context, body: Body): Promise<object> {
  const email = readEmail(body.email);
  const password = readPassword(body.password);
  const displayName = readDisplayName(body.display_name, email);
  const balanceFen =
    body.balance_yuan === undefined ? SIGNUP_GIFT_FEN : readBalanceFen(body.balance_yuan);
  const { salt, hash } = await hashPassword(password);
  ctx.db
    .prepare(
      `INSERT INTO accounts (email, display_name, password_salt, password_hash, verified, balance_fen, created_at)
       VALUES (?, ?, ?, ?, 1, ?, ?)
       ON CONFLICT (email) DO UPDATE SET display_name = excluded.display_name,
         password_salt = excluded.password_salt, password_hash = excluded.password_hash,
         verified = 1, balance_fen = excluded.balance_fen`,
    )
    .run(email, displayName, salt, hash, balanceFen, ctx.clock());
  const account = findByEmail(ctx, email);
  return { token: openSession(ctx, account!.id) };
}

function readBalanceFen(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value) || value < 0 || value > 1_000_000) {
    return refuse("balance_yuan 需为 0 到 1000000 之间的数");
  }
  return toFen(value);
}

export function devBalance(ctx: Context, body: Body): object {
  const email = readEmail(body.email);
  const fen = readBalanceFen(body.balance_yuan);
  const info = ctx.db
    .prepare("UPDATE accounts SET balance_fen = ? WHERE email = ?")
    .run(fen, email);
  if (info.changes === 0) return refuse("该邮箱尚未注册");
  return {};
}

export function outbox(ctx: Context, email: string): object {
  const rows = ctx.db
    .prepare("SELECT email, code, sent_at FROM outbox WHERE email = ? ORDER BY id")
    .all(email.trim().toLowerCase()) as { email: string; code: string; sent_at: number }[];
  return {
    messages: rows.map((row) => ({ ...row, sent_at: new Date(row.sent_at).toISOString() })),
  };
}
