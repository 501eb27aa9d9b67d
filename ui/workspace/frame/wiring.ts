// The workspace store with every feature action wired in: the one place that
// knows which folder answers which of the core's needs.

import { startAllImages } from "../images/imageJobs";
import { WorkspaceStore, type WorkspaceDeps, type WorkspaceFeatures } from "../model/store";
import { loadCharacters } from "../people/characters";
import { loadScript } from "../script/screenplay";

export const workspaceFeatures: WorkspaceFeatures = { loadScript, loadCharacters, startAllImages };

export function createWorkspaceStore(deps: Omit<WorkspaceDeps, "features">): WorkspaceStore {
  return new WorkspaceStore({ ...deps, features: workspaceFeatures });
}
