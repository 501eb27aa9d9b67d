import { randomInt } from "node:crypto";
import type { Context } from "../context.js";
import { refuse } from "../errors.js";
import { accountByEmail } from "../store/accounts.js";
import {
  attemptsSince,
  countWrongCode,
  mailCode,
  markVerified,
  noteAttempt,
  setCode,
  type AttemptKind,
} from "../store/codes.js";
import { email as readEmail, type Body } from "../validate.js";
import { sha256, sha256Matches } from "./secrets.js";

// Verification codes: sent on registering and resending, checked on verifying,
// both rate limited per account.

const CODE_TTL_MS = 10 * 60 * 1000;
/** Wrong tries that use up one code. */
const MAX_CODE_ATTEMPTS = 5;
/**
 * Per account and hour, however many codes were sent meanwhile: codes sent
 * (registering and resending) and wrong codes tried. Ten tries an hour leave a
 * 6-digit code out of reach of guessing.
 */
const LIMIT_WINDOW_MS = 60 * 60 * 1000;
const LIMITS: Record<AttemptKind, number> = { code: 5, wrongCode: 10 };

/** Refuses once the account has used up `kind` within the window. */
function refuseWhenSpent(
  ctx: Context,
  accountId: number,
  kind: AttemptKind,
  message: string,
): void {
  const now = ctx.clock();
  const { count, oldest } = attemptsSince(ctx.db, accountId, kind, now - LIMIT_WINDOW_MS);
  if (count < LIMITS[kind]) return;
  const minutes = Math.max(1, Math.ceil(((oldest ?? now) + LIMIT_WINDOW_MS - now) / 60_000));
  refuse(`${message},请 ${minutes} 分钟后再试`);
}

/** A fresh 6-digit code: stored hashed, "mailed" through the outbox and the log. */
export function sendCode(ctx: Context, accountId: number, email: string): void {
  refuseWhenSpent(ctx, accountId, "code", "验证码发送过于频繁");
  noteAttempt(ctx.db, accountId, "code", ctx.clock());
  const code = String(randomInt(0, 1_000_000)).padStart(6, "0");
  const now = ctx.clock();
  setCode(ctx.db, accountId, sha256(code), now + CODE_TTL_MS);
  mailCode(ctx.db, email, code, now);
  ctx.log(`verification code for ${email}: ${code}`);
}

export function resend(ctx: Context, body: Body): object {
  const email = readEmail(body.email);
  const account = accountByEmail(ctx.db, email);
  if (!account) return refuse("该邮箱尚未注册");
  if (account.verified) return refuse("该邮箱已验证,请直接登录");
  sendCode(ctx, account.id, email);
  return {};
}

export function verify(ctx: Context, body: Body): object {
  const email = readEmail(body.email);
  const code = typeof body.code === "string" ? body.code.trim() : "";
  if (!/^[0-9]{6}$/.test(code)) return refuse("验证码错误");
  const account = accountByEmail(ctx.db, email);
  if (!account) return refuse("该邮箱尚未注册");
  if (account.verified) return {};
  // Counted per account, so a resent code does not start the count again.
  refuseWhenSpent(ctx, account.id, "wrongCode", "验证码错误次数过多");
  if (!account.code_hash || account.code_attempts >= MAX_CODE_ATTEMPTS) {
    return refuse("验证码已失效,请点重发获取新验证码");
  }
  if ((account.code_expires_at ?? 0) <= ctx.clock()) {
    return refuse("验证码已过期,请点重发获取新验证码");
  }
  if (!sha256Matches(code, account.code_hash)) {
    noteAttempt(ctx.db, account.id, "wrongCode", ctx.clock());
    countWrongCode(ctx.db, account.id);
    return refuse("验证码错误");
  }
  markVerified(ctx.db, account.id);
  return {};
}
