// The workspace store with every feature action wired in: the one place that
// knows which folder answers which of the core's needs.

import type { Id, ShellKeeping } from "../../core/api";
import { startAllImages } from "../images/imageJobs";
import type { DraftStorage } from "../model/scriptSaves";
import { WorkspaceStore, type WorkspaceDeps, type WorkspaceFeatures } from "../model/store";
import { loadCharacters } from "../people/characters";
import { loadScript } from "../script/screenplay";

export const workspaceFeatures: WorkspaceFeatures = { loadScript, loadCharacters, startAllImages };

export function createWorkspaceStore(deps: Omit<WorkspaceDeps, "features">): WorkspaceStore {
  return new WorkspaceStore({ ...deps, features: workspaceFeatures });
}

/** The shell's draft store for one drama, under the account `owner` names at each call. */
export function shellDrafts(keeping: ShellKeeping, dramaId: Id, owner: () => string): DraftStorage {
  const key = (episodeId: Id) => ({ account: owner(), dramaId, episodeId });
  return {
    load: (episodeId) => keeping.loadDraft(key(episodeId)),
    save: (episodeId, text) => keeping.saveDraft(key(episodeId), text),
    clear: (episodeId) => keeping.clearDraft(key(episodeId)),
  };
}
