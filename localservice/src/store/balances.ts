import type { Db } from "./db.js";

// Each account's balance, in fen; the schema keeps it from going below zero.

export function balanceFen(db: Db, accountId: number): number {
  const row = db.prepare("SELECT balance_fen FROM accounts WHERE id = ?").get(accountId) as
    { balance_fen: number } | undefined;
  return row?.balance_fen ?? 0;
}

/**
 * Takes `fen` from the account if it has that much. Callers run it inside
 * their transaction, so the charge and the result it pays for land together.
 */
export function charge(db: Db, accountId: number, fen: number): boolean {
  const info = db
    .prepare("UPDATE accounts SET balance_fen = balance_fen - ? WHERE id = ? AND balance_fen >= ?")
    .run(fen, accountId, fen);
  return info.changes === 1;
}

/** False when no account has the address. */
export function setBalanceByEmail(db: Db, email: string, fen: number): boolean {
  const info = db.prepare("UPDATE accounts SET balance_fen = ? WHERE email = ?").run(fen, email);
  return info.changes === 1;
}
