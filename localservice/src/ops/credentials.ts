import type { Context } from "../context.js";
import { refuse } from "../errors.js";
import { SIGNUP_GIFT_FEN } from "../money.js";
import { accountByEmail, insertAccount } from "../store/accounts.js";
import { charLength, email as readEmail, text, type Body } from "../validate.js";
import { sendCode } from "./codes.js";
import { hashPassword, NO_ACCOUNT, passwordMatches } from "./secrets.js";
import { openSession } from "./sessions.js";

// Signing up and signing in: an address, a password, a nickname.

export const readPassword = (value: unknown): string =>
  text(value, {
    min: 6,
    max: 128,
    trim: false,
    message: "密码至少 6 位",
    tooLong: "密码最多 128 位",
  });

export function readDisplayName(value: unknown, fallback: string): string {
  if (value === undefined || value === null || value === "") return fallback;
  return text(value, { max: 32, message: "昵称需为 1 到 32 个字" });
}

export async function register(ctx: Context, body: Body): Promise<object> {
  const email = readEmail(body.email);
  const password = readPassword(body.password);
  const displayName = readDisplayName(body.display_name, email);
  const { salt, hash } = await hashPassword(password);
  // Read after hashing: nothing may run between this check and the write.
  const existing = accountByEmail(ctx.db, email);
  if (existing?.verified) return refuse("该邮箱已注册,请直接登录");
  // Waiting for verification: the first details stand, so whoever holds the
  // mailbox confirms the password they chose, never one a stranger sent since.
  const accountId =
    existing?.id ??
    insertAccount(ctx.db, {
      email,
      displayName,
      salt,
      hash,
      balanceFen: SIGNUP_GIFT_FEN,
      createdAt: ctx.clock(),
    });
  sendCode(ctx, accountId, email);
  return {};
}

export async function login(ctx: Context, body: Body): Promise<object> {
  const email = readEmail(body.email);
  const password = typeof body.password === "string" ? body.password : "";
  if (password === "" || charLength(password) > 128) return refuse("邮箱或密码错误");
  const account = accountByEmail(ctx.db, email);
  const matches = await passwordMatches(password, account ?? NO_ACCOUNT);
  if (!account || !matches) return refuse("邮箱或密码错误");
  if (!account.verified) return refuse("邮箱尚未验证,请先完成验证");
  return { token: openSession(ctx, account.id) };
}
