import { personEntries } from "../content/world.js";
import type { Context } from "../context.js";
import { refuse } from "../errors.js";
import { charactersOf, insertCharacters, type NewCharacter } from "../store/characters.js";
import type { AccountRow } from "../store/rows.js";
import type { Work } from "../work.js";
import { startDrawing } from "./images.js";
import { ownCharacter, ownDrama } from "./owned.js";
import { characterRecord, imageAnswer } from "./records.js";

const characterList = (ctx: Context, dramaId: number, baseUrl: string) =>
  charactersOf(ctx.db, dramaId).map((row) => characterRecord(row, baseUrl));

/** The people of the world document's person entries, as characters to store. */
function peopleOf(stylePrompt: string): NewCharacter[] {
  return personEntries(stylePrompt).map((entry) => {
    const ageText = entry.meta.find((m) => /\d+\s*岁/.test(m));
    const field = (label: string) =>
      entry.description
        .find((line) => line.startsWith(label))
        ?.slice(label.length)
        .replace(/。$/, "");
    return {
      name: entry.name,
      role: entry.meta.find((m) => m !== ageText) ?? "角色",
      age: ageText ? Number(/\d+/.exec(ageText)![0]) : null,
      appearance: field("外形：") ?? entry.description.join(" "),
      voice: field("声线：") ?? "未指定",
    };
  });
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
  const people = peopleOf(drama.style_prompt);
  if (people.length === 0) return refuse("世界观里没有找到人物");
  ctx.db.transaction(() => insertCharacters(ctx.db, drama.id, people))();
  return { characters: characterList(ctx, drama.id, baseUrl) };
}

export function genCharImage(
  ctx: Context,
  work: Work,
  account: AccountRow,
  characterId: number,
): object {
  return startDrawing(ctx, work, account, "portrait", ownCharacter(ctx, account, characterId));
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
