// The workspace store with every feature action wired in: the one place that
// knows which folder answers which of the core's needs.

import type { DraftCalls, DraftKey, Id } from "../../core/api";
import { startAllImages } from "../images/imageJobs";
import { WorkspaceStore, type WorkspaceDeps, type WorkspaceFeatures } from "../model/store";
import { loadCharacters } from "../people/characters";
import { keepScreenplays } from "../script/keeping/screenplays";

export const workspaceFeatures: WorkspaceFeatures = {
  keepScreenplays,
  loadCharacters,
  startAllImages,
};

export function createWorkspaceStore(deps: Omit<WorkspaceDeps, "features">): WorkspaceStore {
  return new WorkspaceStore({ ...deps, features: workspaceFeatures });
}

/** The shell's drafts of one drama, by draft name, under the account `owner` names at each call. */
export function shellDrafts(
  drafts: DraftCalls<DraftKey>,
  dramaId: Id,
  owner: () => string,
): DraftCalls<Id> {
  const key = (episodeId: Id) => ({ account: owner(), dramaId, episodeId });
  return {
    load: (name) => drafts.load(key(name)),
    save: (name, text) => drafts.save(key(name), text),
    clear: (name) => drafts.clear(key(name)),
  };
}
