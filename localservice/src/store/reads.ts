import type { Context } from "../context.js";
import { MSG, refuse } from "../errors.js";
import type { Db } from "./db.js";
import type { AccountRow, CharacterRow, DramaRow, EpisodeRow, ShotRow } from "./rows.js";

export const dramaById = (db: Db, id: number) =>
  db.prepare("SELECT * FROM dramas WHERE id = ?").get(id) as DramaRow | undefined;

export const episodeById = (db: Db, id: number) =>
  db.prepare("SELECT * FROM episodes WHERE id = ?").get(id) as EpisodeRow | undefined;

export function balanceFen(db: Db, accountId: number): number {
  const row = db.prepare("SELECT balance_fen FROM accounts WHERE id = ?").get(accountId) as
    { balance_fen: number } | undefined;
  return row?.balance_fen ?? 0;
}

// Lookups that also check ownership: another account's id reads as unknown.

// Each takes the id, then the account's id.
const OWNED_SQL = {
  drama: "SELECT * FROM dramas WHERE id = ? AND account_id = ?",
  episode: `SELECT e.* FROM episodes e JOIN dramas d ON d.id = e.drama_id
            WHERE e.id = ? AND d.account_id = ?`,
  shot: `SELECT s.* FROM shots s JOIN episodes e ON e.id = s.episode_id
         JOIN dramas d ON d.id = e.drama_id WHERE s.id = ? AND d.account_id = ?`,
  character: `SELECT c.* FROM characters c JOIN dramas d ON d.id = c.drama_id
              WHERE c.id = ? AND d.account_id = ?`,
} as const;

function owned<Row>(ctx: Context, kind: keyof typeof OWNED_SQL, id: number, account: AccountRow) {
  const row = ctx.db.prepare(OWNED_SQL[kind]).get(id, account.id) as Row | undefined;
  return row ?? refuse(MSG[`${kind}Missing`]);
}

export const ownDrama = (ctx: Context, account: AccountRow, id: number) =>
  owned<DramaRow>(ctx, "drama", id, account);
export const ownEpisode = (ctx: Context, account: AccountRow, id: number) =>
  owned<EpisodeRow>(ctx, "episode", id, account);
export const ownShot = (ctx: Context, account: AccountRow, id: number) =>
  owned<ShotRow>(ctx, "shot", id, account);
export const ownCharacter = (ctx: Context, account: AccountRow, id: number) =>
  owned<CharacterRow>(ctx, "character", id, account);
