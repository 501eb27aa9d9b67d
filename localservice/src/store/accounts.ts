import type { Db } from "./db.js";
import type { CredentialsRow } from "./rows.js";

// The accounts table: who signs in, and what they set for themselves.

export const accountByEmail = (db: Db, email: string) =>
  db.prepare("SELECT * FROM accounts WHERE email = ?").get(email) as CredentialsRow | undefined;

export interface NewAccount {
  email: string;
  displayName: string;
  /** The password's salt and scrypt hash, hex. */
  salt: string;
  hash: string;
  balanceFen: number;
  createdAt: number;
}

/** An account waiting for its address to be verified; answers its id. */
export function insertAccount(db: Db, account: NewAccount): number {
  const info = db
    .prepare(
      `INSERT INTO accounts (email, display_name, password_salt, password_hash, balance_fen, created_at)
       VALUES (?, ?, ?, ?, ?, ?)`,
    )
    .run(
      account.email,
      account.displayName,
      account.salt,
      account.hash,
      account.balanceFen,
      account.createdAt,
    );
  return Number(info.lastInsertRowid);
}

/** A verified account, created or, when the address exists, given these details. */
export function putVerifiedAccount(db: Db, account: NewAccount): void {
  db.prepare(
    `INSERT INTO accounts (email, display_name, password_salt, password_hash, verified, balance_fen, created_at)
     VALUES (?, ?, ?, ?, 1, ?, ?)
     ON CONFLICT (email) DO UPDATE SET display_name = excluded.display_name,
       password_salt = excluded.password_salt, password_hash = excluded.password_hash,
       verified = 1, balance_fen = excluded.balance_fen`,
  ).run(
    account.email,
    account.displayName,
    account.salt,
    account.hash,
    account.balanceFen,
    account.createdAt,
  );
}

export function saveProfile(
  db: Db,
  accountId: number,
  displayName: string,
  settingsJson: string | null,
): void {
  db.prepare("UPDATE accounts SET display_name = ?, settings_json = ? WHERE id = ?").run(
    displayName,
    settingsJson,
    accountId,
  );
}
