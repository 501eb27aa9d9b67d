// The state of one open drama and the core transitions of it, without React.
//
// How the pieces fit:
// - `WorkspaceStore` holds the state shown on screen (`WorkspaceState`, state.ts),
//   the fields that are not shown (`lastEpisodeStatuses`, the polls in
//   `pollTimers`) and the core actions every feature uses. Components read only
//   the pieces they show (`useSelected`, `useKeyed`, widgets/useStore.ts), so a
//   change redraws what shows it, and call actions; they hold no workspace logic.
// - Feature actions are plain functions taking the store as their first
//   parameter, in their feature's folder (script/, episodes/, images/,
//   people/); they never edit this file. The entry points shared by the top
//   bar, the tabs, the palette and the chips are records in actions.ts.
// - The store needs three features for its own rules (the episodes'
//   screenplays, opened on episode change, left and flushed with the store;
//   the character fetch rule; "一键出图"). They arrive as `WorkspaceFeatures` at
//   construction, all of them required: frame/wiring.ts passes the real ones,
//   a test passes its own, and a missing one fails at once.
// - Features change state only through the store's named methods (each merged
//   into the state of the moment, so a reply always lands on the latest maps
//   and lists); they poll only through `startPoll`, so leaving stops
//   everything; they show messages only through `alert`.
// - Everything else kept per open drama lives here too (the arrival rows of
//   the episode tree, `arrivals`; the episodes' screenplays with their saves,
//   drafts and retries, `screenplays`), so it is created and dropped with the store.
// - Requests (`api`), timers (`clock`) and the message box (`alert`) are
//   injected, so tests drive the whole store with scripted replies and a fake
//   clock.
// - After `leave()` (and until a StrictMode remount resumes it, core/lifetime.ts)
//   nothing changes any more: state changes are no-ops, polls are
//   stopped and cannot start, alerts are dropped. Only `refreshBalance` still
//   reports a balance, since the account outlives the workspace.

import type { ApiClient, DraftCalls } from "../../core/api";
import { Lifetime } from "../../core/lifetime";
import { browserClock, PollScheduler, type Clock, type PollTick } from "../../core/polls";
import {
  detectArrivals,
  detectFinishedJobs,
  idKey,
  isBusy,
  sameId,
  seedShotImages,
  syncServerJobs,
  type CharacterRecord,
  type DramaRecord,
  type EpisodeRecord,
  type Id,
  type ImageState,
  type TaskEntry,
  type TaskState,
} from "./records";
import { episodesOf } from "./selectors";
import { ArrivalRows } from "./arrivalRows";
import { changedShotImages, changedShotSelection, KeyedChanges } from "./keyedChanges";
import {
  initialState,
  type BusyFlag,
  type PreviousScript,
  type ScriptLoad,
  type StatePatch,
  type UnsavedNote,
  type View,
  type WorkspaceState,
} from "./state";

/** The API client as the workspace uses it; tests pass scripted stand-ins. */
export interface WorkspaceApi {
  drama: ApiClient["drama"];
  auth: Pick<ApiClient["auth"], "balance">;
}

/** What every view and every inspector of the workspace takes; each reads its own pieces. */
export interface ViewProps {
  store: WorkspaceStore;
}

/** The open drama's screenplays (script/keeping/), as the store's own rules use them. */
export interface ScreenplayKeeping {
  /** The current episode was chosen or its script view entered: show its text, fetch it there. */
  open(): void;
  /** The workspace is left: drafts on disk now, no more timers. */
  leave(): void;
  /** Before the program ends: settles once unsaved text is stored or on disk. */
  flush(): Promise<void>;
}

/** What the screenplays are kept with: the shell's drafts by draft name (none outside it). */
export interface ScreenplayEdges {
  drafts: DraftCalls<Id> | undefined;
  clock: Clock;
  now: () => number;
}

/** The features the core's own rules run; see the note at the top. */
export interface WorkspaceFeatures {
  keepScreenplays(store: WorkspaceStore, edges: ScreenplayEdges): ScreenplayKeeping;
  loadCharacters(store: WorkspaceStore): unknown;
  startAllImages(store: WorkspaceStore): unknown;
}

const FEATURE_NAMES: readonly (keyof WorkspaceFeatures)[] = [
  "keepScreenplays",
  "loadCharacters",
  "startAllImages",
];

export interface WorkspaceDeps {
  id: Id;
  api: WorkspaceApi;
  features: WorkspaceFeatures;
  onBalance: (balance: number) => void;
  onBack?: () => void;
  clock?: Clock;
  /** Wall-clock time in ms since the epoch; Date.now in the page. */
  now?: () => number;
  /** The modal message box; window.alert in the page. */
  alert?: (message: string) => void;
  /** Unsaved screenplay text on disk; none outside the shell. */
  drafts?: DraftCalls<Id>;
  /** Registers work the program waits for before it ends (the shell's); none when absent. */
  beforeQuit?: (handler: () => unknown) => () => void;
}

export const EPISODE_POLL = "__eps";
const EPISODE_POLL_MS = 2500;

export class WorkspaceStore {
  readonly dramaId: Id;
  readonly api: WorkspaceApi;
  /** Episode id → status at the previous observation; not displayed. */
  lastEpisodeStatuses: Map<string, string> = new Map();

  readonly features: WorkspaceFeatures;
  /** The episode rows whose arrival animation has played. */
  readonly arrivals = new ArrivalRows();
  /** Per `idKey(shotKey)`: that shot's image entry changed (its card, its tree row). */
  readonly shotImageChanges = new KeyedChanges(this, changedShotImages);
  /** Per shot position: the shot there was or is now the selected one. */
  readonly shotSelectionChanges = new KeyedChanges(this, changedShotSelection);
  /** Job id → state at the previous observation, none before the first; not displayed. */
  private lastJobStates: ReadonlyMap<string, string> | null = null;

  private state: WorkspaceState = initialState();
  private readonly listeners = new Set<() => void>();
  private readonly polls: PollScheduler;
  private readonly deps: WorkspaceDeps;
  private isLive = true;
  private opened = false;
  private readonly lifetime = new Lifetime({
    start: () => this.open(),
    stop: () => this.leave(),
    // StrictMode's remount follows its unmount at once, before any reply.
    resume: () => {
      this.isLive = true;
      this.holdQuit();
    },
  });
  /** The episodes' screenplays with their saves, drafts and retries (script/keeping/). */
  readonly screenplays: ScreenplayKeeping;
  private releaseQuit: (() => void) | undefined;
  private loads = 0;
  // Every drama.get is numbered; a reply older than the record shown is dropped.
  private dramaRequests = 0;
  private dramaApplied = 0;

  constructor(deps: WorkspaceDeps) {
    for (const name of FEATURE_NAMES) {
      if (typeof deps.features?.[name] !== "function") {
        throw new Error(`WorkspaceStore needs the feature action ${name}`);
      }
    }
    this.deps = deps;
    this.features = deps.features;
    this.dramaId = deps.id;
    this.api = deps.api;
    this.polls = new PollScheduler(deps.clock ?? browserClock);
    this.screenplays = deps.features.keepScreenplays(this, {
      drafts: deps.drafts,
      clock: deps.clock ?? browserClock,
      now: deps.now ?? Date.now,
    });
  }

  // ---- reading and subscribing (useSyncExternalStore) ----

  getState = (): WorkspaceState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** False once the workspace has been left. */
  get live(): boolean {
    return this.isLive;
  }

  /** The keys of the running polls (`pollTimers`). */
  get pollTimers(): string[] {
    return this.polls.keys();
  }

  /** Merges a change into the current state; does nothing after leaving. */
  private update(change: StatePatch | ((state: WorkspaceState) => StatePatch)): void {
    if (!this.isLive) return;
    const patch = typeof change === "function" ? change(this.state) : change;
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }

  /** Shows a message in the modal box, unless the workspace has been left. */
  alert(message: string): void {
    if (this.isLive) (this.deps.alert ?? ((m: string) => window.alert(m)))(message);
  }

  // ---- lifetime ----

  /** Opening: the first load, and the character fetch rule for the first view. */
  open(): void {
    if (this.opened) return;
    this.opened = true;
    this.holdQuit();
    void this.loadDrama();
    this.fetchCharactersIfEmpty();
  }

  /** Ties the store to a mounted component (see core/lifetime.ts); returns the unmount. */
  mount(): () => void {
    return this.lifetime.mount();
  }

  /** Stops every poll; replies that arrive afterwards change nothing. */
  leave(): void {
    this.isLive = false;
    this.polls.stopAll();
    // Saves still out run to their end and drop their drafts; the rest stays on disk.
    this.screenplays.leave();
    this.releaseQuit?.();
    this.releaseQuit = undefined;
  }

  // While the workspace is open, the program ends only after its pending saves.
  private holdQuit(): void {
    this.releaseQuit ??= this.deps.beforeQuit?.(() => this.screenplays.flush());
  }

  /** The brand, the crumb's title and "← 返回". */
  back(): void {
    this.leave();
    this.deps.onBack?.();
  }

  // ---- loading the drama ----

  async loadDrama(): Promise<void> {
    if (!this.isLive) return; // a split or an add answered after leaving
    this.loads++;
    this.update({ loading: true });
    try {
      if (await this.fetchDrama()) this.afterLoad();
    } catch {
      // No reply: the previous drama, if any, stays.
    } finally {
      this.loads--;
      this.update({ loading: this.loads > 0 });
    }
  }

  /** One drama.get; true when the reply was `ok`, whether or not it was newer than the shown record. */
  private async fetchDrama(): Promise<boolean> {
    const request = ++this.dramaRequests;
    const reply = await this.api.drama.get(this.dramaId);
    if (reply.ok !== true || !reply.drama) return false;
    if (this.isLive && request > this.dramaApplied) {
      this.dramaApplied = request;
      this.applyDrama(reply.drama);
    }
    return true;
  }

  private applyDrama(record: DramaRecord): void {
    const episodes = Array.isArray(record.episodes) ? record.episodes : [];
    const { statuses, arrived } = detectArrivals(this.lastEpisodeStatuses, episodes);
    this.lastEpisodeStatuses = statuses;
    const jobs = detectFinishedJobs(this.lastJobStates, record.jobs);
    this.lastJobStates = jobs.states;
    // A finished screenplay job has been charged: the balance shown is stale.
    if (jobs.finished) void this.refreshBalance();
    this.update((s) => ({
      dramaRecord: record,
      tasks: syncServerJobs(record.jobs, s.tasks),
      arrivedEpisodes: arrived.length
        ? new Set([...s.arrivedEpisodes, ...arrived])
        : s.arrivedEpisodes,
    }));
  }

  // The steps only loadDrama takes, run on the newest record held.
  private afterLoad(): void {
    const episodes = episodesOf(this.state);
    this.startEpisodePolling(episodes);
    this.update((s) => ({
      dockOpen: s.dockOpen || episodes.some(isBusy),
      shotImages: seedShotImages(episodes),
    }));
  }

  private startEpisodePolling(episodes: readonly EpisodeRecord[]): void {
    if (!episodes.some(isBusy) || this.polls.has(EPISODE_POLL)) return;
    this.startPoll(EPISODE_POLL, EPISODE_POLL_MS, async (run) => {
      try {
        if (!(await this.fetchDrama())) return;
      } catch {
        return; // this tick only
      }
      if (run.active && !episodesOf(this.state).some(isBusy)) this.stopPoll(EPISODE_POLL);
    });
  }

  /**
   * The drama as the service now has it, without the loading face: the tree
   * shows the statuses after a screenplay was written here. Silent on failure.
   */
  async refreshDrama(): Promise<void> {
    try {
      await this.fetchDrama();
    } catch {
      // No reply: the record shown stays.
    }
  }

  /** After paid work: the account's new balance goes up to the root, even after leaving. */
  async refreshBalance(): Promise<void> {
    try {
      const reply = await this.api.auth.balance();
      if (reply.ok === true && typeof reply.balance_yuan === "number") {
        this.deps.onBalance(reply.balance_yuan);
      }
    } catch {
      // The balance shown stays as it was.
    }
  }

  // ---- polls ----

  /** Starts a poll under `key` (replacing a running one); the first tick comes one period later. */
  startPoll(key: string, periodMs: number, tick: PollTick): void {
    if (this.isLive) this.polls.start(key, periodMs, tick);
  }

  stopPoll(key: string): void {
    this.polls.stop(key);
  }

  hasPoll(key: string): boolean {
    return this.polls.has(key);
  }

  // ---- views and selection ----

  /** Sets the view; entering "world" or "people" applies the character fetch rule. */
  setView(view: View): void {
    const before = this.state.currentView;
    this.update({ currentView: view });
    if (view !== before && (view === "world" || view === "people")) this.fetchCharactersIfEmpty();
  }

  /** Selects an episode by position; the shot selection goes back to the first shot unless kept. */
  selectEpisode(index: number, options: { keepShot?: boolean } = {}): void {
    const changed = index !== this.state.selectedEpisodeIndex;
    this.update(
      options.keepShot
        ? { selectedEpisodeIndex: index }
        : { selectedEpisodeIndex: index, selectedShotIndex: 0 },
    );
    if (changed) this.episodeChanged();
  }

  selectShot(index: number): void {
    this.update({ selectedShotIndex: index });
  }

  selectCharacter(id: Id | null): void {
    this.update({ selectedCharacterId: id });
  }

  // A screenplay is never shown under another episode's title.
  private episodeChanged(): void {
    this.screenplays.open();
  }

  /** The character fetch rule: fetch while the list is empty. */
  fetchCharactersIfEmpty(): void {
    if (this.state.characterList.length === 0) void this.features.loadCharacters(this);
  }

  // ---- dock, palette ----

  openDock(): void {
    this.update({ dockOpen: true });
  }

  toggleDock(): void {
    this.update((s) => ({ dockOpen: !s.dockOpen }));
  }

  setPalette(open: boolean): void {
    this.update({ paletteOpen: open });
  }

  setPaletteQuery(query: string): void {
    this.update({ paletteQuery: query });
  }

  // ---- tasks and image maps (merged into the state of the moment) ----

  pushTask(entry: TaskEntry): void {
    this.update((s) => ({ tasks: [entry, ...s.tasks] }));
  }

  setTaskState(id: Id, state: TaskState): void {
    this.update((s) => ({
      tasks: s.tasks.map((t) => (sameId(t.id, id) ? { ...t, state } : t)),
    }));
  }

  removeTasks(id: Id): void {
    this.update((s) => ({ tasks: s.tasks.filter((t) => !sameId(t.id, id)) }));
  }

  setShotImage(key: Id, image: ImageState): void {
    this.update((s) => ({ shotImages: { ...s.shotImages, [idKey(key)]: image } }));
  }

  setPortrait(characterId: Id, image: ImageState): void {
    this.update((s) => ({ portraits: { ...s.portraits, [idKey(characterId)]: image } }));
  }

  // ---- what the features change ----

  /** The busy flag of one request (model/busyRequest.ts). */
  setBusy(flag: BusyFlag, on: boolean): void {
    this.update({ [flag]: on });
  }

  setScriptText(text: string): void {
    this.update({ scriptText: text });
  }

  toggleScriptEditing(): void {
    this.update((s) => ({ scriptEditing: !s.scriptEditing }));
  }

  /** The current episode's screenplay fetch is out, or ended without the text. */
  setScriptLoad(load: ScriptLoad): void {
    this.update({ scriptLoad: load });
  }

  /** The episode's text has arrived; `edit` opens the editor on it (unsaved text). */
  showScript(text: string, options: { edit?: boolean } = {}): void {
    this.update((s) => ({
      scriptText: text,
      scriptLoad: "idle",
      scriptEditing: s.scriptEditing || options.edit === true,
    }));
  }

  /** What is said of an episode's unsaved text; none once the service holds it. */
  setScriptNote(episodeId: Id, note: UnsavedNote | undefined): void {
    this.update((s) => ({ scriptNotes: withEntry(s.scriptNotes, episodeId, note) }));
  }

  /** The episode's text before the service's replaced it, offered back; none after an edit. */
  setPreviousScript(episodeId: Id, previous: PreviousScript | undefined): void {
    this.update((s) => ({ previousScripts: withEntry(s.previousScripts, episodeId, previous) }));
  }

  /** A fetched or extracted character list, with the portraits it carries. */
  setCharacters(
    characters: readonly CharacterRecord[],
    portraits: Readonly<Record<string, ImageState>>,
  ): void {
    this.update({ characterList: characters, portraits });
  }

  openAddDialog(): void {
    this.update({ addDialogOpen: true });
  }

  /** Closes the add-episode dialog; `clearSynopsis` after an episode was added. */
  closeAddDialog(clearSynopsis = false): void {
    this.update(
      clearSynopsis ? { addDialogOpen: false, synopsisText: "" } : { addDialogOpen: false },
    );
  }

  setSynopsis(text: string): void {
    this.update({ synopsisText: text });
  }
}

/** `entries` with the one of `id` set to `entry`, or removed when there is none. */
function withEntry<T>(
  entries: Readonly<Record<string, T>>,
  id: Id,
  entry: T | undefined,
): Readonly<Record<string, T>> {
  const { [idKey(id)]: _old, ...others } = entries;
  return entry ? { ...others, [idKey(id)]: entry } : others;
}
