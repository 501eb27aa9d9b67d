// What the page holds of screenplay text that the service has not stored yet,
// owned by the workspace store and created and left with it. Nothing a person
// types is lost:
// - every unsaved edit is written to a draft on disk (through the shell)
//   within DRAFT_DELAY_MS of the key, and the draft is dropped once the
//   service has acknowledged a save of exactly that text;
// - saves go out one after the other, so the service keeps the last text, and
//   a fetch or a split waits for them (`saved`);
// - a save that is refused or gets no answer is said once, kept, and sent
//   again on the next blur, when its episode is opened again, and every
//   RETRY_MS until the service takes it;
// - before the program ends, the shell waits for `flush`.

import { connectionFailure, refusal } from "../../core/answers";
import type { StoredDraft } from "../../core/api";
import type { Clock } from "../../core/polls";
import { idKey, type Id } from "./records";
import { currentEpisode, episodesOf } from "./selectors";
import type { UnsavedNote, WorkspaceState } from "./state";

/** The shell's draft store for one account and drama, by episode. */
export interface DraftStorage {
  load(episodeId: Id): Promise<StoredDraft | null>;
  /** True once the text is on disk. */
  save(episodeId: Id, text: string): Promise<boolean>;
  clear(episodeId: Id): Promise<void>;
}

/** Outside the shell, and in tests that do not look at drafts. */
export const noDrafts: DraftStorage = {
  load: async () => null,
  save: async () => false,
  clear: async () => {},
};

/** What of the store the saves use; the store passes itself. */
export interface ScriptSavesHost {
  readonly api: {
    drama: { saveScript(episodeId: Id, script: string): Promise<{ ok?: boolean; error?: string }> };
  };
  getState(): WorkspaceState;
  setScriptNote(episodeId: Id, note: UnsavedNote | undefined): void;
  alert(message: string): void;
  startPoll(key: string, periodMs: number, tick: () => unknown): void;
  stopPoll(key: string): void;
}

export interface ScriptSavesDeps {
  drafts: DraftStorage;
  clock: Clock;
  now: () => number;
}

/** A draft is on disk this long after the key that made it, at the latest. */
export const DRAFT_DELAY_MS = 800;
/** A save without an answer for this long is said to have failed. */
export const SLOW_SAVE_MS = 10000;
/** A refused or unanswered save is tried again this often. */
export const RETRY_MS = 5000;
export const RETRY_POLL = "__script-retry";

interface Unsaved extends UnsavedNote {
  episodeId: Id;
  text: string;
}

export class ScriptSaves {
  /** Settles when every save sent so far has been answered. */
  saved: Promise<void> = Promise.resolve();
  /** Numbers the fetches; only the newest one may apply its reply. */
  fetches = 0;
  /** Counts edits in the editor; a fetch sent before an edit does not overwrite it. */
  edits = 0;

  /** `idKey(episode id)` → text the service does not hold yet. */
  private readonly unsaved = new Map<string, Unsaved>();
  /** `idKey(episode id)` → the text the service is known to hold. */
  private readonly stored = new Map<string, string>();
  /** Episodes whose draft is due to be written when the timer fires. */
  private readonly draftsDue = new Set<string>();
  private draftTimer: unknown = undefined;
  /** Draft writes and removals, one after the other, so the last one wins on disk. */
  private disk: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly host: ScriptSavesHost,
    private readonly deps: ScriptSavesDeps,
  ) {}

  // ---- reading ----

  /** The unsaved text of an episode, if any. */
  textOf(episodeId: Id): string | undefined {
    return this.unsaved.get(idKey(episodeId))?.text;
  }

  // ---- typing and saving ----

  /** Every keystroke in the editor of `episodeId`. */
  typed(episodeId: Id, text: string): void {
    this.edits++;
    const key = idKey(episodeId);
    // An emptied screenplay is never sent; its last words stay in the draft.
    if (text === "") return;
    const before = this.unsaved.get(key);
    if (text === this.stored.get(key)) {
      if (before) this.forget(key);
      return;
    }
    this.remember({
      episodeId,
      text,
      since: before?.since ?? this.deps.now(),
      failed: before?.failed ?? false,
      restored: before?.restored ?? false,
    });
    this.draftsDue.add(key);
    // Not restarted by later keys, so steady typing is on disk every DRAFT_DELAY_MS too.
    if (this.draftTimer === undefined) {
      this.draftTimer = this.deps.clock.setInterval(() => this.writeDueDrafts(), DRAFT_DELAY_MS);
    }
  }

  /**
   * Sends `text` as the episode's screenplay after every earlier save, with
   * its draft on disk first. The promise settles when it has been answered.
   */
  send(episodeId: Id, text: string): Promise<void> {
    const key = idKey(episodeId);
    if (this.draftsDue.delete(key)) this.writeDraft(key);
    this.saved = this.saved.then(() => this.sendNow(episodeId, text));
    return this.saved;
  }

  /** Sends every text whose last save failed, apart from `except`. */
  resendFailed(except?: Id): Promise<void> {
    for (const entry of [...this.unsaved.values()]) {
      if (entry.failed && (except === undefined || idKey(entry.episodeId) !== idKey(except))) {
        void this.send(entry.episodeId, entry.text);
      }
    }
    return this.saved;
  }

  /** Before the program ends: the editor's text and every failed one sent, and answered. */
  async flush(): Promise<void> {
    const episode = currentEpisode(this.host.getState());
    const text = this.host.getState().scriptText;
    if (episode && text !== "" && this.unsaved.has(idKey(episode.id))) {
      void this.send(episode.id, text);
    }
    void this.resendFailed(episode?.id);
    this.writeDueDrafts();
    await Promise.all([this.saved, this.disk]);
  }

  /** Writes every due draft now: the episode is being left, or the workspace. */
  writeDueDrafts(): void {
    if (this.draftTimer !== undefined) this.deps.clock.clearInterval(this.draftTimer);
    this.draftTimer = undefined;
    for (const key of this.draftsDue) this.writeDraft(key);
    this.draftsDue.clear();
  }

  // ---- what a fetch found ----

  /**
   * The service's text for an episode (a fetch with `ok`, or a generated
   * screenplay): answers what the editor shows. Unsaved text wins over it,
   * unless it is the same; a failed one is sent again.
   */
  async served(episodeId: Id, serviceText: string): Promise<string> {
    const key = idKey(episodeId);
    this.stored.set(key, serviceText);
    const entry = this.unsaved.get(key) ?? (await this.restore(episodeId, serviceText));
    if (!entry) return serviceText;
    if (entry.text === serviceText) {
      this.forget(key);
      return serviceText;
    }
    if (entry.failed) void this.send(episodeId, entry.text);
    return entry.text;
  }

  /** No answer from the service for the episode's text: answers the unsaved text, if any. */
  async unserved(episodeId: Id): Promise<string | undefined> {
    return this.textOf(episodeId) ?? (await this.restore(episodeId))?.text;
  }

  /** The person throws the unsaved text away: answers the service's text. */
  discard(episodeId: Id): string {
    const key = idKey(episodeId);
    this.forget(key);
    return this.stored.get(key) ?? "";
  }

  /** The generated screenplay replaces whatever was unsaved. */
  replaced(episodeId: Id, serviceText: string): void {
    const key = idKey(episodeId);
    this.stored.set(key, serviceText);
    if (this.unsaved.has(key)) this.forget(key);
  }

  // ---- inside ----

  private async sendNow(episodeId: Id, text: string): Promise<void> {
    const key = idKey(episodeId);
    let failure: string | undefined;
    // A save with no answer yet is said like a failed one, but still awaited: a later
    // save must not overtake it.
    const slow = this.deps.clock.setInterval(() => {
      this.deps.clock.clearInterval(slow);
      this.failed(episodeId, text, "服务端没有应答");
    }, SLOW_SAVE_MS);
    try {
      const reply = await this.host.api.drama.saveScript(episodeId, text);
      if (reply.ok !== true) failure = refusal(reply, "服务端拒绝了保存");
    } catch (error) {
      failure = connectionFailure(error);
    } finally {
      this.deps.clock.clearInterval(slow);
    }
    if (failure === undefined) {
      this.stored.set(key, text);
      const entry = this.unsaved.get(key);
      if (entry?.text === text) this.forget(key);
      else if (entry?.failed) this.remember({ ...entry, failed: false });
      return;
    }
    this.failed(episodeId, text, failure);
  }

  private failed(episodeId: Id, text: string, reason: string): void {
    const key = idKey(episodeId);
    const entry = this.unsaved.get(key);
    // The text sent, or a newer one typed meanwhile, stays unsaved and on disk.
    const kept: Unsaved = entry ?? {
      episodeId,
      text,
      since: this.deps.now(),
      failed: false,
      restored: false,
    };
    if (!entry) this.writeDraftOf(kept);
    this.remember({ ...kept, failed: true });
    if (!entry?.failed) this.host.alert(notSavedMessage(this.episodeName(episodeId), reason));
    this.host.startPoll(RETRY_POLL, RETRY_MS, () => this.retry());
  }

  private retry(): Promise<void> | undefined {
    if (![...this.unsaved.values()].some((entry) => entry.failed)) {
      this.host.stopPoll(RETRY_POLL);
      return undefined;
    }
    return this.resendFailed();
  }

  /** A draft on disk that differs from the service's text comes back as unsaved. */
  private async restore(episodeId: Id, serviceText?: string): Promise<Unsaved | undefined> {
    const key = idKey(episodeId);
    const edits = this.edits;
    const draft = await this.deps.drafts.load(episodeId);
    // Typing or a save since the draft was asked for knows better.
    if (!draft || this.unsaved.has(key) || edits !== this.edits) return this.unsaved.get(key);
    if (draft.text === "" || draft.text === (serviceText ?? this.stored.get(key))) {
      this.disk = this.disk.then(() => this.deps.drafts.clear(episodeId));
      return undefined;
    }
    const entry: Unsaved = {
      episodeId,
      text: draft.text,
      since: draft.savedAt,
      failed: false,
      restored: true,
    };
    this.remember(entry);
    return entry;
  }

  private remember(entry: Unsaved): void {
    this.unsaved.set(idKey(entry.episodeId), entry);
    const { since, failed, restored } = entry;
    this.host.setScriptNote(entry.episodeId, { since, failed, restored });
  }

  private forget(key: string): void {
    const entry = this.unsaved.get(key);
    if (!entry) return;
    this.unsaved.delete(key);
    this.draftsDue.delete(key);
    this.disk = this.disk.then(() => this.deps.drafts.clear(entry.episodeId));
    this.host.setScriptNote(entry.episodeId, undefined);
  }

  private writeDraft(key: string): void {
    const entry = this.unsaved.get(key);
    if (entry) this.writeDraftOf(entry);
  }

  private writeDraftOf(entry: Unsaved): void {
    const { episodeId, text } = entry;
    this.disk = this.disk.then(() => this.deps.drafts.save(episodeId, text));
  }

  private episodeName(episodeId: Id): string {
    const episode = episodesOf(this.host.getState()).find((e) => idKey(e.id) === idKey(episodeId));
    if (!episode) return "这一集";
    return episode.title || `第 ${episode.episode_no ?? "?"} 集`;
  }
}

/** Said once when a save of an episode's screenplay fails. */
export function notSavedMessage(episodeName: string, reason: string): string {
  return (
    `「${episodeName}」的剧本没有保存到服务端(${reason})。` +
    "你写的内容已作为草稿保留在本机,会在离开编辑器、重新打开本集或服务恢复时再次保存。"
  );
}
