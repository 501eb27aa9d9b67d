// The drama's characters: fetching and extracting the list, and portraits
// generated one character at a time, each followed by its own status poll.

import { idKey, sameId, type CharacterRecord, type Id, type ImageState } from "./records";
import { refusal } from "../core/answers";
import { startImageJob } from "./imageJobs";
import type { WorkspaceState, WorkspaceStore } from "./store";

/** The role kind ("角色" when absent), then " · " age "岁" when an age is set. */
export function roleLine(character: CharacterRecord): string {
  const { role_type: role, age } = character;
  const hasAge = age !== undefined && age !== null && age !== "" && age !== 0 && age !== "0";
  return `${role || "角色"}${hasAge ? ` · ${age}岁` : ""}`;
}

/** The task entry and poll key of a character's portrait. */
export function portraitTaskId(characterId: Id): string {
  return `c${characterId}`;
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

function applyCharacters(store: WorkspaceStore, characters: unknown): void {
  const list = Array.isArray(characters) ? (characters as CharacterRecord[]) : [];
  store.update({ characterList: list, portraits: portraitsFromCharacters(list) });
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
  store.update({ extracting: true });
  try {
    const reply = await store.api.drama.genCharacters(store.dramaId);
    if (reply.ok === true) applyCharacters(store, reply.characters);
    else store.alert(refusal(reply, "人物生成失败"));
  } catch {
    store.alert("人物生成失败");
  } finally {
    store.update({ extracting: false });
  }
}

/** A character keeps one task entry: a new start moves it to the head. The dock stays as it is. */
export async function startPortrait(store: WorkspaceStore, characterId: Id): Promise<void> {
  const taskId = portraitTaskId(characterId);
  const character = store.getState().characterList.find((c) => sameId(c.id, characterId));
  store.stopPoll(taskId); // an earlier generation's poll would report on the old portrait
  store.setPortrait(characterId, { status: "generating" });
  store.removeTasks(taskId);
  store.pushTask({
    id: taskId,
    title: `${character ? (character.name ?? "") : "角色"} — 人设图`,
    state: "run",
  });
  await startImageJob(store, {
    pollKey: taskId,
    taskId,
    start: () => store.api.drama.genCharImage(characterId),
    status: () => store.api.drama.charImageStatus(characterId),
    setImage: (state) => store.setPortrait(characterId, state),
    refusalFallback: "人设图生成失败",
  });
}
