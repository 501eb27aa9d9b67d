import type { Db } from "./db.js";

// Verification codes: the pending one on the account (hashed), the attempts
// counted for rate limits, and the outbox the codes are "mailed" to.

/** A new code replaces the old one and starts its own count of wrong tries. */
export function setCode(db: Db, accountId: number, codeHash: string, expiresAt: number): void {
  db.prepare(
    "UPDATE accounts SET code_hash = ?, code_expires_at = ?, code_attempts = 0 WHERE id = ?",
  ).run(codeHash, expiresAt, accountId);
}

export function countWrongCode(db: Db, accountId: number): void {
  db.prepare("UPDATE accounts SET code_attempts = code_attempts + 1 WHERE id = ?").run(accountId);
}

export function markVerified(db: Db, accountId: number): void {
  db.prepare(
    "UPDATE accounts SET verified = 1, code_hash = NULL, code_expires_at = NULL WHERE id = ?",
  ).run(accountId);
}

export type AttemptKind = "code" | "wrongCode";

export function noteAttempt(db: Db, accountId: number, kind: AttemptKind, at: number): void {
  db.prepare("INSERT INTO attempts (account_id, kind, at) VALUES (?, ?, ?)").run(
    accountId,
    kind,
    at,
  );
}

/** The account's attempts of `kind` made after `since` (older ones are dropped). */
export function attemptsSince(
  db: Db,
  accountId: number,
  kind: AttemptKind,
  since: number,
): { count: number; oldest: number | null } {
  db.prepare("DELETE FROM attempts WHERE account_id = ? AND at <= ?").run(accountId, since);
  return db
    .prepare(
      "SELECT COUNT(*) AS count, MIN(at) AS oldest FROM attempts WHERE account_id = ? AND kind = ?",
    )
    .get(accountId, kind) as { count: number; oldest: number | null };
}

export function mailCode(db: Db, email: string, code: string, sentAt: number): void {
  db.prepare("INSERT INTO outbox (email, code, sent_at) VALUES (?, ?, ?)").run(email, code, sentAt);
}

/** Oldest first. */
export const outboxFor = (db: Db, email: string) =>
  db.prepare("SELECT email, code, sent_at FROM outbox WHERE email = ? ORDER BY id").all(email) as {
    email: string;
    code: string;
    sent_at: number;
  }[];
