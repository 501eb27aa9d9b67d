import { personEntries } from "../content/world.js";
import type { Context } from "../context.js";
import { refuse } from "../errors.js";
import { PORTRAIT_PRICE_FEN } from "../money.js";
import { balanceFen, ownCharacter, ownDrama } from "../store/reads.js";
import type { AccountRow, CharacterRow } from "../store/rows.js";
import { newRun } from "../store/writes.js";
import { NO_BALANCE, type Work } from "../work.js";
import { characterRecord, imageAnswer } from "./records.js";

function characterList(ctx: Context, dramaId: number, baseUrl: string) {
  const rows = ctx.db
    .prepare("SELECT * FROM characters WHERE drama_id = ? ORDER BY id")
    .all(dramaId) as CharacterRow[];
  return rows.map((row) => characterRecord(row, baseUrl));
}

/** The people of the world document's person entries, as stored characters. */
function insertCharacters(ctx: Context, dramaId: number, stylePrompt: string): void {
  const insert = ctx.db.prepare(
    "INSERT INTO characters (drama_id, name, role_type, age, appearance_prompt, voice) VALUES (?, ?, ?, ?, ?, ?)",
  );
  for (const entry of personEntries(stylePrompt)) {
    const ageText = entry.meta.find((m) => /\d+\s*岁/.test(m));
    const role = entry.meta.find((m) => m !== ageText) ?? "角色";
    const field = (label: string) =>
      entry.description
        .find((line) => line.startsWith(label))
        ?.slice(label.length)
        .replace(/。$/, "");
    insert.run(
      dramaId,
      entry.name,
      role,
      ageText ? Number(/\d+/.exec(ageText)![0]) : null,
      field("外形：") ?? entry.description.join(" "),
      field("声线：") ?? "未指定",
    );
  }
}

export function characters(ctx: Context, account: AccountRow, id: number, baseUrl: string): object {
  const drama = ownDrama(ctx, account, id);
  return { characters: characterList(ctx, drama.id, baseUrl) };
}

/** Extracts the characters once; later calls answer the stored ones. */
export function genCharacters(
  ctx: Context,
  account: AccountRow,
  id: number,
  baseUrl: string,
): object {
  const drama = ownDrama(ctx, account, id);
  const existing = characterList(ctx, drama.id, baseUrl);
  if (existing.length > 0) return { characters: existing };
  if (!drama.style_prompt) return refuse("世界观还在生成中,请稍后再试");
  if (personEntries(drama.style_prompt).length === 0) return refuse("世界观里没有找到人物");
  ctx.db.transaction(() => insertCharacters(ctx, drama.id, drama.style_prompt))();
  return { characters: characterList(ctx, drama.id, baseUrl) };
}

export function genCharImage(
  ctx: Context,
  work: Work,
  account: AccountRow,
  characterId: number,
): object {
  const character = ownCharacter(ctx, account, characterId);
  if (character.image_state === "generating") return { status: "generating" };
  if (balanceFen(ctx.db, account.id) < PORTRAIT_PRICE_FEN) return refuse(NO_BALANCE);
  const run = newRun();
  ctx.db
    .prepare("UPDATE characters SET image_state = 'generating', image_run = ? WHERE id = ?")
    .run(run, character.id);
  work.schedulePortrait(character.id, run);
  return { status: "generating" };
}

export function charImageStatus(
  ctx: Context,
  account: AccountRow,
  characterId: number,
  baseUrl: string,
): object {
  const character = ownCharacter(ctx, account, characterId);
  return imageAnswer(character.image_state, character.image_path, baseUrl);
}
