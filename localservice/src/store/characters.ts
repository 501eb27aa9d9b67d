import type { Db } from "./db.js";
import type { CharacterRow } from "./rows.js";

/** Another account's character reads as missing. */
export const characterOwnedBy = (db: Db, accountId: number, id: number) =>
  db
    .prepare(
      `SELECT c.* FROM characters c JOIN dramas d ON d.id = c.drama_id
       WHERE c.id = ? AND d.account_id = ?`,
    )
    .get(id, accountId) as CharacterRow | undefined;

/** In the order they were found. */
export const charactersOf = (db: Db, dramaId: number) =>
  db
    .prepare("SELECT * FROM characters WHERE drama_id = ? ORDER BY id")
    .all(dramaId) as CharacterRow[];

export interface NewCharacter {
  name: string;
  role: string;
  age: number | null;
  appearance: string;
  voice: string;
}

export function insertCharacters(db: Db, dramaId: number, people: readonly NewCharacter[]): void {
  const insert = db.prepare(
    "INSERT INTO characters (drama_id, name, role_type, age, appearance_prompt, voice) VALUES (?, ?, ?, ?, ?, ?)",
  );
  for (const p of people) insert.run(dramaId, p.name, p.role, p.age, p.appearance, p.voice);
}
