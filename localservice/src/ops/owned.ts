import type { Context } from "../context.js";
import { MSG, refuse } from "../errors.js";
import { characterOwnedBy } from "../store/characters.js";
import { dramaOwnedBy } from "../store/dramas.js";
import { episodeOwnedBy } from "../store/episodes.js";
import type { AccountRow } from "../store/rows.js";
import { shotOwnedBy } from "../store/shots.js";

// A record the account owns, or a refusal naming it missing: another
// account's id reads as unknown, never as someone else's.

export const ownDrama = (ctx: Context, account: AccountRow, id: number) =>
  dramaOwnedBy(ctx.db, account.id, id) ?? refuse(MSG.dramaMissing);

export const ownEpisode = (ctx: Context, account: AccountRow, id: number) =>
  episodeOwnedBy(ctx.db, account.id, id) ?? refuse(MSG.episodeMissing);

export const ownShot = (ctx: Context, account: AccountRow, id: number) =>
  shotOwnedBy(ctx.db, account.id, id) ?? refuse(MSG.shotMissing);

export const ownCharacter = (ctx: Context, account: AccountRow, id: number) =>
  characterOwnedBy(ctx.db, account.id, id) ?? refuse(MSG.characterMissing);
