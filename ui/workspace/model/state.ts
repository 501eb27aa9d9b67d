// What the workspace shows: one immutable snapshot, replaced on every change.

import type { CharacterRecord, DramaRecord, Id, ImageState, TaskEntry } from "./records";

export type View = "world" | "script" | "board" | "people" | "video";

/** The current episode's screenplay fetch: out, or ended without the text. */
export type ScriptLoad = "idle" | "loading" | "failed";

/** What the script view says about an episode's text the service does not hold yet. */
export interface UnsavedNote {
  /** Since when the text differs from the service's, in ms since the epoch. */
  since: number;
  /** The last save of it was refused or got no answer. */
  failed: boolean;
  /** It came back from a draft on disk when the episode was opened. */
  restored: boolean;
  /** Its last draft could not be written to disk (present only then). */
  unwritten?: true;
}

/** An episode's text from before the service's replaced it, kept on disk and offered back. */
export interface PreviousScript {
  /** When it was replaced, in ms since the epoch. */
  since: number;
}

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
  scriptLoad: ScriptLoad;
  /** `idKey(episode id)` → what is said of its text the service does not hold yet. */
  scriptNotes: Readonly<Record<string, UnsavedNote>>;
  /** `idKey(episode id)` → the text before the service's replaced it, until the next edit. */
  previousScripts: Readonly<Record<string, PreviousScript>>;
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
    scriptLoad: "idle",
    scriptNotes: {},
    previousScripts: {},
    splitting: false,
    extracting: false,
    arrivedEpisodes: new Set(),
  };
}
