// What the workspace shows: one immutable snapshot, replaced on every change.

import type { CharacterRecord, DramaRecord, Id, ImageState, TaskEntry } from "./records";

export type View = "world" | "script" | "board" | "people" | "video";

export interface WorkspaceState {
  dramaRecord: DramaRecord | null;
  loading: boolean;
  currentView: View;
  selectedEpisodeIndex: number;
  selectedShotIndex: number;
  selectedCharacterId: Id | null;
  /** `idKey(shotKey)` → image state. */
  shotImages: Readonly<Record<string, ImageState>>;
  /** `idKey(character id)` → image state. */
  portraits: Readonly<Record<string, ImageState>>;
  characterList: readonly CharacterRecord[];
  tasks: readonly TaskEntry[];
  dockOpen: boolean;
  paletteOpen: boolean;
  paletteQuery: string;
  addDialogOpen: boolean;
  addingEpisode: boolean;
  synopsisText: string;
  suggesting: boolean;
  scriptText: string;
  scriptGenerating: boolean;
  scriptEditing: boolean;
  splitting: boolean;
  extracting: boolean;
  /** `idKey(episode id)` of the episodes marked as just arrived. */
  arrivedEpisodes: ReadonlySet<string>;
}

export type StatePatch = Partial<WorkspaceState>;

/** The flags that say a request of one action is out. */
export type BusyFlag =
  "addingEpisode" | "suggesting" | "scriptGenerating" | "splitting" | "extracting";

export function initialState(): WorkspaceState {
  return {
    dramaRecord: null,
    loading: true,
    currentView: "world",
    selectedEpisodeIndex: 0,
    selectedShotIndex: 0,
    selectedCharacterId: null,
    shotImages: {},
    portraits: {},
    characterList: [],
    tasks: [],
    dockOpen: false,
    paletteOpen: false,
    paletteQuery: "",
    addDialogOpen: false,
    addingEpisode: false,
    synopsisText: "",
    suggesting: false,
    scriptText: "",
    scriptGenerating: false,
    scriptEditing: false,
    splitting: false,
    extracting: false,
    arrivedEpisodes: new Set(),
  };
}
