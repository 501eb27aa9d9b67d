// The drama's characters: fetching and extracting the list, and what the
// people view and its inspector read from it. Portraits are image jobs
// (images/imageJobs.ts).

import { busyRequest } from "../model/busyRequest";
import { idKey, sameId, type CharacterRecord, type ImageState } from "../model/records";
import type { WorkspaceState } from "../model/state";
import type { WorkspaceStore } from "../model/store";

/** The role kind ("角色" when absent), then " · " age "岁" when an age is set. */
export function roleLine(character: CharacterRecord): string {
  const { role_type: role, age } = character;
  const hasAge = age !== undefined && age !== null && age !== "" && age !== 0 && age !== "0";
  return `${role || "角色"}${hasAge ? ` · ${age}岁` : ""}`;
}

/** The map every fetch rebuilds: each character that carries an image is "done". */
export function portraitsFromCharacters(
  characters: readonly CharacterRecord[],
): Record<string, ImageState> {
  const portraits: Record<string, ImageState> = {};
  for (const character of characters) {
    if (character.image)
      portraits[idKey(character.id)] = { status: "done", image: character.image };
  }
  return portraits;
}

/** The selected character, else the first one, else none. */
export function inspectedCharacter(state: WorkspaceState): CharacterRecord | undefined {
  const list = state.characterList;
  return list.find((c) => sameId(c.id, state.selectedCharacterId)) ?? list[0];
}

function applyCharacters(store: WorkspaceStore, characters: CharacterRecord[] | undefined): void {
  const list = characters ?? [];
  store.setCharacters(list, portraitsFromCharacters(list));
}

/** Silent on failure: the next entry point asks again while the list is empty. */
export async function loadCharacters(store: WorkspaceStore): Promise<void> {
  try {
    const reply = await store.api.drama.characters(store.dramaId);
    if (reply.ok === true) applyCharacters(store, reply.characters);
  } catch {
    // No reply: nothing changes.
  }
}

/** "✨ 从世界观抽取人物": the service extracts them during this one request. */
export async function extractCharacters(store: WorkspaceStore): Promise<void> {
  if (store.getState().extracting) return;
  await busyRequest(
    store,
    "extracting",
    "人物生成失败",
    () => store.api.drama.genCharacters(store.dramaId),
    (reply) => applyCharacters(store, reply.characters),
    "人物生成失败",
  );
}
