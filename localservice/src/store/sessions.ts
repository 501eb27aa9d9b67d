import type { Db } from "./db.js";
import type { AccountRow } from "./rows.js";

// Sessions, kept by the SHA-256 of their token only.

/** Stores a new session, dropping the ones expired by `now`. */
export function insertSession(
  db: Db,
  tokenHash: string,
  accountId: number,
  now: number,
  expiresAt: number,
): void {
  db.prepare("DELETE FROM sessions WHERE expires_at <= ?").run(now);
  db.prepare("INSERT INTO sessions (token_hash, account_id, expires_at) VALUES (?, ?, ?)").run(
    tokenHash,
    accountId,
    expiresAt,
  );
}

/** The session's account, with when the session expires. */
export const sessionAccount = (db: Db, tokenHash: string) =>
  db
    .prepare(
      `SELECT a.id, a.email, a.display_name, a.verified, a.balance_fen, a.settings_json, s.expires_at
       FROM sessions s JOIN accounts a ON a.id = s.account_id WHERE s.token_hash = ?`,
    )
    .get(tokenHash) as (AccountRow & { expires_at: number }) | undefined;
