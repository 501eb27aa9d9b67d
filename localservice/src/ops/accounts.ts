import { createHash, randomBytes, randomInt, scrypt, timingSafeEqual } from "node:crypto";
import { promisify } from "node:util";
import type { Context } from "../context.js";
import { MSG, refuse } from "../errors.js";
import { SIGNUP_GIFT_FEN, toYuan } from "../money.js";
import { balanceFen } from "../store/reads.js";
import type { AccountRow } from "../store/rows.js";
import { charLength, email as readEmail, text, type Body } from "../validate.js";

const scryptAsync = promisify(scrypt) as (pw: string, salt: Buffer, len: number) => Promise<Buffer>;

const CODE_TTL_MS = 10 * 60 * 1000;
/** Wrong tries that use up one code. */
const MAX_CODE_ATTEMPTS = 5;
/**
 * Per account and hour, however many codes were sent meanwhile: codes sent
 * (registering and resending) and wrong codes tried. Ten tries an hour leave a
 * 6-digit code out of reach of guessing.
 */
const LIMIT_WINDOW_MS = 60 * 60 * 1000;
const LIMITS = { code: 5, wrongCode: 10 } as const;
type LimitKind = keyof typeof LIMITS;

interface Credentials extends AccountRow {
  password_salt: string;
  password_hash: string;
  code_hash: string | null;
  code_expires_at: number | null;
  code_attempts: number;
}

export const sha256 = (value: string): string => createHash("sha256").update(value).digest("hex");

export async function hashPassword(password: string): Promise<{ salt: string; hash: string }> {
  const salt = randomBytes(16);
  const hash = await scryptAsync(password, salt, 32);
  return { salt: salt.toString("hex"), hash: hash.toString("hex") };
}

type StoredPassword = Pick<Credentials, "password_salt" | "password_hash">;

/** Checked against when the address is unknown, so that costs the same scrypt work. */
const NO_ACCOUNT: StoredPassword = {
  password_salt: randomBytes(16).toString("hex"),
  password_hash: randomBytes(32).toString("hex"),
};

async function passwordMatches(password: string, row: StoredPassword): Promise<boolean> {
  const hash = await scryptAsync(password, Buffer.from(row.password_salt, "hex"), 32);
  return timingSafeEqual(hash, Buffer.from(row.password_hash, "hex"));
}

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

export function findByEmail(ctx: Context, email: string): Credentials | undefined {
  return ctx.db.prepare("SELECT * FROM accounts WHERE email = ?").get(email) as
    Credentials | undefined;
}

/** Refuses once the account has used up `kind` within the window. */
function refuseWhenSpent(ctx: Context, accountId: number, kind: LimitKind, message: string): void {
  const now = ctx.clock();
  ctx.db
    .prepare("DELETE FROM attempts WHERE account_id = ? AND at <= ?")
    .run(accountId, now - LIMIT_WINDOW_MS);
  const { count, oldest } = ctx.db
    .prepare(
      "SELECT COUNT(*) AS count, MIN(at) AS oldest FROM attempts WHERE account_id = ? AND kind = ?",
    )
    .get(accountId, kind) as { count: number; oldest: number | null };
  if (count < LIMITS[kind]) return;
  const minutes = Math.max(1, Math.ceil(((oldest ?? now) + LIMIT_WINDOW_MS - now) / 60_000));
  refuse(`${message},请 ${minutes} 分钟后再试`);
}

function noteAttempt(ctx: Context, accountId: number, kind: LimitKind): void {
  ctx.db
    .prepare("INSERT INTO attempts (account_id, kind, at) VALUES (?, ?, ?)")
    .run(accountId, kind, ctx.clock());
}

/** A fresh 6-digit code: stored hashed, "mailed" through the outbox and the log. */
function sendCode(ctx: Context, accountId: number, email: string): void {
  refuseWhenSpent(ctx, accountId, "code", "验证码发送过于频繁");
  noteAttempt(ctx, accountId, "code");
  const code = String(randomInt(0, 1_000_000)).padStart(6, "0");
  const now = ctx.clock();
  ctx.db
    .prepare(
      "UPDATE accounts SET code_hash = ?, code_expires_at = ?, code_attempts = 0 WHERE id = ?",
    )
    .run(sha256(code), now + CODE_TTL_MS, accountId);
  ctx.db
    .prepare("INSERT INTO outbox (email, code, sent_at) VALUES (?, ?, ?)")
    .run(email, code, now);
  ctx.log(`verification code for ${email}: ${code}`);
}

export async function register(ctx: Context, body: Body): Promise<object> {
  const email = readEmail(body.email);
  const password = readPassword(body.password);
  const displayName = readDisplayName(body.display_name, email);
  const { salt, hash } = await hashPassword(password);
  // Read after hashing: nothing may run between this check and the write.
  const existing = findByEmail(ctx, email);
  if (existing?.verified) return refuse("该邮箱已注册,请直接登录");
  let accountId: number;
  if (existing) {
    // Waiting for verification: the first details stand, so whoever holds the
    // mailbox confirms the password they chose, never one a stranger sent since.
    accountId = existing.id;
  } else {
    const info = ctx.db
      .prepare(
        `INSERT INTO accounts (email, display_name, password_salt, password_hash, balance_fen, created_at)
         VALUES (?, ?, ?, ?, ?, ?)`,
      )
      .run(email, displayName, salt, hash, SIGNUP_GIFT_FEN, ctx.clock());
    accountId = Number(info.lastInsertRowid);
  }
  sendCode(ctx, accountId, email);
  return {};
}

export function resend(ctx: Context, body: Body): object {
  const email = readEmail(body.email);
  const account = findByEmail(ctx, email);
  if (!account) return refuse("该邮箱尚未注册");
  if (account.verified) return refuse("该邮箱已验证,请直接登录");
  sendCode(ctx, account.id, email);
  return {};
}

export function verify(ctx: Context, body: Body): object {
  const email = readEmail(body.email);
  const code = typeof body.code === "string" ? body.code.trim() : "";
  if (!/^[0-9]{6}$/.test(code)) return refuse("验证码错误");
  const account = findByEmail(ctx, email);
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
  const given = Buffer.from(sha256(code), "hex");
  if (!timingSafeEqual(given, Buffer.from(account.code_hash, "hex"))) {
    noteAttempt(ctx, account.id, "wrongCode");
    ctx.db
      .prepare("UPDATE accounts SET code_attempts = code_attempts + 1 WHERE id = ?")
      .run(account.id);
    return refuse("验证码错误");
  }
  ctx.db
    .prepare(
      "UPDATE accounts SET verified = 1, code_hash = NULL, code_expires_at = NULL WHERE id = ?",
    )
    .run(account.id);
  return {};
}

/** A random 256-bit bearer token; only its hash is kept. */
export function openSession(ctx: Context, accountId: number): string {
  const token = randomBytes(32).toString("base64url");
  const now = ctx.clock();
  ctx.db.prepare("DELETE FROM sessions WHERE expires_at <= ?").run(now);
  ctx.db
    .prepare("INSERT INTO sessions (token_hash, account_id, expires_at) VALUES (?, ?, ?)")
    .run(sha256(token), accountId, now + ctx.sessionTtlMs);
  return token;
}

export async function login(ctx: Context, body: Body): Promise<object> {
  const email = readEmail(body.email);
  const password = typeof body.password === "string" ? body.password : "";
  if (password === "" || charLength(password) > 128) return refuse("邮箱或密码错误");
  const account = findByEmail(ctx, email);
  const matches = await passwordMatches(password, account ?? NO_ACCOUNT);
  if (!account || !matches) return refuse("邮箱或密码错误");
  if (!account.verified) return refuse("邮箱尚未验证,请先完成验证");
  return { token: openSession(ctx, account.id) };
}

/** The account behind an "authorization: Bearer …" header, or a 会话 refusal. */
export function authenticate(ctx: Context, header: string | undefined): AccountRow {
  const match = /^Bearer (\S+)$/.exec(header ?? "");
  if (!match?.[1]) return refuse(MSG.sessionMissing);
  const row = ctx.db
    .prepare(
      `SELECT a.id, a.email, a.display_name, a.verified, a.balance_fen, a.settings_json, s.expires_at
       FROM sessions s JOIN accounts a ON a.id = s.account_id WHERE s.token_hash = ?`,
    )
    .get(sha256(match[1])) as (AccountRow & { expires_at: number }) | undefined;
  if (!row || row.expires_at <= ctx.clock()) return refuse(MSG.sessionExpired);
  const { expires_at: _expires, ...account } = row;
  return account;
}

export function balance(ctx: Context, account: AccountRow): object {
  return {
    display_name: account.display_name,
    email: account.email,
    balance_yuan: toYuan(balanceFen(ctx.db, account.id)),
  };
}

export const VIDEO_CHANNELS = [
  { id: "seedance", label: "Seedance 2.0", is_default: true },
  { id: "kling", label: "可灵 2.1", is_default: false },
  { id: "hailuo", label: "海螺 02", is_default: false },
];

export function getSettings(ctx: Context, account: AccountRow): object {
  const answer: Record<string, unknown> = {
    video_channels: VIDEO_CHANNELS,
    profile: {
      email: account.email,
      display_name: account.display_name,
      balance_yuan: toYuan(balanceFen(ctx.db, account.id)),
    },
  };
  if (account.settings_json) answer.settings = JSON.parse(account.settings_json);
  return answer;
}

const MAX_SETTINGS_CHARS = 4000;

export function saveSettings(ctx: Context, account: AccountRow, body: Body): object {
  const settings = body.settings;
  if (settings !== undefined) {
    if (settings === null || typeof settings !== "object" || Array.isArray(settings)) {
      return refuse("设置格式错误");
    }
    for (const part of ["video", "image"]) {
      const value = (settings as Body)[part];
      if (
        value !== undefined &&
        (value === null || typeof value !== "object" || Array.isArray(value))
      ) {
        return refuse("设置格式错误");
      }
    }
  }
  const displayName =
    body.display_name === undefined
      ? account.display_name
      : text(body.display_name, { max: 32, message: "昵称需为 1 到 32 个字" });
  const settingsJson = settings === undefined ? account.settings_json : JSON.stringify(settings);
  if (settingsJson && settingsJson.length > MAX_SETTINGS_CHARS) return refuse("设置内容过长");
  ctx.db
    .prepare("UPDATE accounts SET display_name = ?, settings_json = ? WHERE id = ?")
    .run(displayName, settingsJson, account.id);
  return {};
}
