import type { Context } from "../context.js";
import { refuse } from "../errors.js";
import { SIGNUP_GIFT_FEN, toFen } from "../money.js";
import { readDisplayName, readPassword } from "../ops/credentials.js";
import { hashPassword } from "../ops/secrets.js";
import { openSession } from "../ops/sessions.js";
import { accountByEmail, putVerifiedAccount } from "../store/accounts.js";
import { setBalanceByEmail } from "../store/balances.js";
import { outboxFor } from "../store/codes.js";
import { email as readEmail, type Body } from "../validate.js";

/** Development set-up: a verified account with a session, created or replaced. */
export async function devAccount(ctx: Context, body: Body): Promise<object> {
  const email = readEmail(body.email);
  const password = readPassword(body.password);
  const displayName = readDisplayName(body.display_name, email);
  const balanceFen =
    body.balance_yuan === undefined ? SIGNUP_GIFT_FEN : readBalanceFen(body.balance_yuan);
  const { salt, hash } = await hashPassword(password);
  putVerifiedAccount(ctx.db, {
    email,
    displayName,
    salt,
    hash,
    balanceFen,
    createdAt: ctx.clock(),
  });
  const account = accountByEmail(ctx.db, email);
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
  if (!setBalanceByEmail(ctx.db, email, fen)) return refuse("该邮箱尚未注册");
  return {};
}

export function outbox(ctx: Context, email: string): object {
  const rows = outboxFor(ctx.db, email.trim().toLowerCase());
  return {
    messages: rows.map((row) => ({ ...row, sent_at: new Date(row.sent_at).toISOString() })),
  };
}
