// Values derived from the workspace state. Pure, so components and actions
// compute them from whichever state they hold.

import type { PreviousScript, UnsavedNote, WorkspaceState } from "./state";
import {
  idKey,
  shotKey,
  shotsOf,
  type EpisodeRecord,
  type ImageState,
  type ShotRecord,
} from "./records";

// A field of the wrong type reads as absent, so an odd reply cannot crash the screen.
function listOf<T>(value: T[] | undefined): T[] | undefined {
  return Array.isArray(value) ? value : undefined;
}

// One empty list each, so a selection from an unchanged state is the same value: a
// component that reads only its own piece redraws only when that piece changes.
const NO_EPISODES: EpisodeRecord[] = [];
const NO_SHOTS: ShotRecord[] = [];

export function episodesOf(state: WorkspaceState): EpisodeRecord[] {
  return listOf(state.dramaRecord?.episodes) ?? NO_EPISODES;
}

/** The selected episode, else the first one (a reload may shorten the list), else none. */
export function currentEpisode(state: WorkspaceState): EpisodeRecord | undefined {
  const episodes = episodesOf(state);
  return episodes[state.selectedEpisodeIndex] ?? episodes[0];
}

/** The current episode's shots (an empty list counts), else the drama's own shots. */
export function currentShots(state: WorkspaceState): ShotRecord[] {
  const episode = currentEpisode(state);
  return shotsOf(episode) ?? listOf(state.dramaRecord?.shots) ?? NO_SHOTS;
}

export function selectedShot(state: WorkspaceState): ShotRecord | undefined {
  return currentShots(state)[state.selectedShotIndex];
}

/** The selected shot's image entry; none without a selected shot or an entry. */
export function selectedShotImage(state: WorkspaceState): ImageState | undefined {
  const shot = selectedShot(state);
  return shot && state.shotImages[idKey(shotKey(shot))];
}

export function runningCount(state: WorkspaceState): number {
  return state.tasks.filter((t) => t.state === "run").length;
}

export function doneCount(state: WorkspaceState): number {
  return state.tasks.filter((t) => t.state === "done").length;
}

/** What is said of the current episode's text the service does not hold yet. */
export function currentScriptNote(state: WorkspaceState): UnsavedNote | undefined {
  const episode = currentEpisode(state);
  return episode && state.scriptNotes[idKey(episode.id)];
}

/** The current episode's text from before the service's replaced it, while offered back. */
export function currentPreviousScript(state: WorkspaceState): PreviousScript | undefined {
  const episode = currentEpisode(state);
  return episode && state.previousScripts[idKey(episode.id)];
}

/** "第 1 集" stands in for an episode without a title in the crumb and the script view. */
export function episodeHeading(state: WorkspaceState): string {
  return currentEpisode(state)?.title || "第 1 集";
}
