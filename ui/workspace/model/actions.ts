// The user's commands that several entry points offer, as records: the top
// bar, the view tabs, the command palette and the summary's character chips
// render these, so each command's words and behaviour are written once.
// Commands about one shot, character or view are made by the functions below
// from the same record shape.

import type { CharacterRecord } from "./records";
import type { View, WorkspaceState } from "./state";
import type { WorkspaceStore } from "./store";

export interface WorkspaceAction {
  id: string;
  label: string;
  /** The shorter words where room is scarce (the top bar); else `label`. */
  short?: string;
  icon: string;
  enabled(state: WorkspaceState): boolean;
  perform(store: WorkspaceStore): void;
}

const always = () => true;

/**
 * A click on a tab (or the palette's 人物库): "script" fetches the screenplay
 * every time, "people" applies the character fetch rule even when already open.
 */
export function clickTab(store: WorkspaceStore, view: View): void {
  if (view === "people" && store.getState().currentView === "people") {
    store.fetchCharactersIfEmpty();
  }
  store.setView(view);
  if (view === "script") store.screenplays.open();
}

export const ACTIONS = {
  /** The top bar's, the board tab's and the palette's first item: on the board, for every shot. */
  generateAllImages: {
    id: "generateAllImages",
    label: "一键生成本集分镜图",
    short: "一键出图",
    icon: "✨",
    enabled: always,
    perform(store) {
      store.setView("board");
      void store.features.startAllImages(store);
    },
  },
  openPeople: {
    id: "openPeople",
    label: "人物库",
    icon: "👥",
    enabled: always,
    perform: (store) => clickTab(store, "people"),
  },
  /** The script view, without fetching the screenplay. */
  openBible: {
    id: "openBible",
    label: "世界观 Bible",
    icon: "📖",
    enabled: always,
    perform: (store) => store.setView("script"),
  },
  openPalette: {
    id: "openPalette",
    label: "搜索…",
    icon: "🔍",
    enabled: always,
    perform: (store) => store.setPalette(true),
  },
} satisfies Record<string, WorkspaceAction>;

/** The palette's quick commands, in the order shown. */
export const PALETTE_ACTIONS: readonly WorkspaceAction[] = [
  ACTIONS.generateAllImages,
  ACTIONS.openPeople,
  ACTIONS.openBible,
];

/**
 * The commands of `actions` that can run in a state, as a selector: the same list while the
 * same ones can, so that a component reading it redraws only when that changes.
 */
export function runnableAmong(
  actions: readonly WorkspaceAction[],
): (state: WorkspaceState) => readonly WorkspaceAction[] {
  let last: readonly WorkspaceAction[] = [];
  return (state) => {
    const runnable = actions.filter((action) => action.enabled(state));
    const same = runnable.length === last.length && runnable.every((a, i) => a === last[i]);
    if (!same) last = runnable;
    return last;
  };
}

/** The palette's quick commands that can run now. */
export const runnablePaletteActions = runnableAmong(PALETTE_ACTIONS);

/** A view's tab. */
export function viewAction(view: View, label: string): WorkspaceAction {
  return {
    id: `view.${view}`,
    label,
    icon: "",
    enabled: always,
    perform: (store) => clickTab(store, view),
  };
}

/** A shot found by the palette: shown selected on the board. */
export function shotAction(position: number, label: string): WorkspaceAction {
  return {
    id: `shot.${position}`,
    label,
    icon: "🎬",
    enabled: always,
    perform(store) {
      store.setView("board");
      store.selectShot(position);
    },
  };
}

/** A character chip: that character, inspected in the "people" view. */
export function characterAction(character: CharacterRecord): WorkspaceAction {
  return {
    id: `character.${String(character.id)}`,
    label: character.name ?? "",
    icon: "",
    enabled: always,
    perform(store) {
      store.selectCharacter(character.id);
      store.setView("people");
    },
  };
}
