// The state of one open drama and every transition of it, without React.
//
// How the pieces fit:
// - `WorkspaceStore` holds the state shown on screen (`WorkspaceState`, an
//   immutable snapshot replaced on every change), the fields that are not
//   shown (`lastEpisodeStatuses`, the polls in `pollTimers`), and the core
//   actions every view uses. Components read it through `useWorkspace`
//   (useWorkspace.ts) and call actions; they hold no workspace logic.
// - Feature modules add their actions as plain functions that take the store
//   as their first parameter, in files of their own, and never edit this one:
//     script.ts       loadScript, generateScript, saveScriptOnBlur, splitIntoShots
//     episodes.ts     submitEpisode, suggestSynopsis
//     shotImages.ts   startShotImage, startAllImages
//     characters.ts   loadCharacters, extractCharacters, startPortrait
//     imageJobs.ts    the start-and-poll life both a shot image and a portrait follow
//   An action whose request runs under a busy flag goes through `busyRequest`
//   (busy.ts), which words its failure and clears the flag however it ends.
//   They change state only through `update` (merged into the state of the
//   moment, so a reply always lands on the latest maps and lists), `setShotImage`,
//   `setPortrait` and the task actions; they poll only through `startPoll`,
//   so leaving stops everything; they show messages only through `alert`.
// - The store calls back into a feature only where a core rule needs it (the
//   character fetch rule, the top bar's "一键出图"): those arrive as
//   `WorkspaceFeatures` in the constructor, wired by DramaWorkspace.tsx.
// - Requests (`api`), timers (`clock`) and the message box (`alert`) are
//   injected, so tests drive the whole store with scripted replies and a fake
//   clock.
// - After `leave()` nothing changes any more: `update` is a no-op, polls are
//   stopped and cannot start, alerts are dropped. Only `refreshBalance` still
//   reports a balance, since the account outlives the workspace.

import type { auth, drama } from "../core/api";
import { browserClock, PollScheduler, type Clock, type PollTick } from "./polls";
import {
  detectArrivals,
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
import { loadScript } from "./script";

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

/** The API client as the workspace uses it; tests pass scripted stand-ins. */
export interface WorkspaceApi {
  drama: typeof drama;
  auth: Pick<typeof auth, "balance">;
}

/** Feature actions the core rules call; see the note at the top. */
export interface WorkspaceFeatures {
  loadCharacters(store: WorkspaceStore): unknown;
  startAllImages(store: WorkspaceStore): unknown;
}

export interface WorkspaceDeps {
  id: Id;
  api: WorkspaceApi;
  onBalance: (balance: number) => void;
  onBack?: () => void;
  clock?: Clock;
  /** The modal message box; window.alert in the page. */
  alert?: (message: string) => void;
  features?: Partial<WorkspaceFeatures>;
}

export type StatePatch = Partial<WorkspaceState>;

export const EPISODE_POLL = "__eps";
const EPISODE_POLL_MS = 2500;

export class WorkspaceStore {
  readonly dramaId: Id;
  readonly api: WorkspaceApi;
  /** Episode id → status at the previous observation; not displayed. */
  lastEpisodeStatuses: Map<string, string> = new Map();

  private state: WorkspaceState = initialState();
  private readonly listeners = new Set<() => void>();
  private readonly polls: PollScheduler;
  private readonly deps: WorkspaceDeps;
  private isLive = true;
  private opened = false;
  private mounts = 0;
  private loads = 0;
  // Every drama.get is numbered; a reply older than the record shown is dropped.
  private dramaRequests = 0;
  private dramaApplied = 0;

  constructor(deps: WorkspaceDeps) {
    this.deps = deps;
    this.dramaId = deps.id;
    this.api = deps.api;
    this.polls = new PollScheduler(deps.clock ?? browserClock);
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
  update(change: StatePatch | ((state: WorkspaceState) => StatePatch)): void {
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
    void this.loadDrama();
    this.fetchCharactersIfEmpty();
  }

  /**
   * Ties the store to a mounted component: the first mount opens it, the last
   * unmount leaves it. The leave waits for the end of the current task so that
   * StrictMode's immediate unmount and remount keep one live store and send no
   * request twice.
   */
  mount(): () => void {
    this.mounts++;
    this.open();
    return () => {
      this.mounts--;
      queueMicrotask(() => {
        if (this.mounts === 0) this.leave();
      });
    };
  }

  /** Stops every poll; replies that arrive afterwards change nothing. */
  leave(): void {
    this.isLive = false;
    this.polls.stopAll();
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
    const record = reply.drama;
    if (reply.ok !== true || typeof record !== "object" || record === null) return false;
    if (this.isLive && request > this.dramaApplied) {
      this.dramaApplied = request;
      this.applyDrama(record as DramaRecord);
    }
    return true;
  }

  private applyDrama(record: DramaRecord): void {
    const episodes = Array.isArray(record.episodes) ? record.episodes : [];
    const { statuses, arrived } = detectArrivals(this.lastEpisodeStatuses, episodes);
    this.lastEpisodeStatuses = statuses;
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

  /**
   * A click on a tab (or the palette's 人物库): "script" fetches the screenplay every
   * time, "people" applies the character fetch rule even when already open.
   */
  clickTab(view: View): void {
    if (view === "people" && this.state.currentView === "people") this.fetchCharactersIfEmpty();
    this.setView(view);
    if (view === "script") void loadScript(this);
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
    this.update({ scriptText: "" });
    if (this.state.currentView === "script") void loadScript(this);
  }

  private fetchCharactersIfEmpty(): void {
    if (this.state.characterList.length === 0) void this.deps.features?.loadCharacters?.(this);
  }

  /** The top bar's "一键出图" and the palette's first item. */
  startAllImages(): void {
    void this.deps.features?.startAllImages?.(this);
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
}
