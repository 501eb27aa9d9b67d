// One episode's screenplay as this page holds it, for as long as its drama is
// open. Nothing a person types is lost:
// - every unsaved edit is written to a draft on disk within DRAFT_DELAY_MS of
//   the key, and the draft is dropped once the service has acknowledged a save
//   of exactly that text; a draft that cannot be written is said;
// - text the service does not hold yet wins over a fetched one, and a draft
//   found on disk comes back as unsaved text;
// - before a service answer replaces text the person had (a regenerate, or a
//   fetch bringing another text than the one typed here), that text is kept on
//   disk as the previous version and offered back until the next edit;
// - its saves and their retries follow saving.ts.
//
// Two ordering rules keep the page honest: a screenplay reply is applied only
// while its episode is the current one, and only by the newest fetch when
// nothing was typed since it was sent; a fetch or a split waits for the save
// out before it.

import { idKey, sameId, type Id } from "../../model/records";
import { currentEpisode, episodesOf } from "../../model/selectors";
import type { UnsavedNote } from "../../model/state";
import type { ScreenplayEdges, WorkspaceStore } from "../../model/store";
import { notSavedMessage } from "../scriptNotes";
import { EpisodeFiles } from "./episodeFiles";
import { ScriptSaving } from "./saving";

/** A draft is on disk this long after the key that made it, at the latest. */
export const DRAFT_DELAY_MS = 800;

/** What an episode's screenplay works with. */
export interface ScreenplayPlace {
  store: WorkspaceStore;
  edges: ScreenplayEdges;
  /** The store's `scriptText` now holds this episode's text. */
  shows(screenplay: EpisodeScreenplay): void;
}

interface Unsaved {
  text: string;
  since: number;
  failed: boolean;
  restored: boolean;
  unwritten: boolean;
}

interface Previous {
  text: string;
  since: number;
}

export class EpisodeScreenplay {
  /** Text the service does not hold yet. */
  private unsaved: Unsaved | undefined;
  /** The text the service is known to hold. */
  private stored: string | undefined;
  /** The text before the service's replaced it, offered back until the next edit. */
  private previous: Previous | undefined;
  private previousAsked = false;
  /** Numbers the fetches; only the newest one may apply its reply. */
  private fetches = 0;
  /** Counts edits; a fetch or a draft read sent before an edit does not overwrite it. */
  private edits = 0;
  /** The text held was typed here since the service's text last replaced it. */
  private writtenHere = false;
  private draftDue = false;
  private draftTimer: unknown = undefined;
  private readonly files: EpisodeFiles;
  private readonly saving: ScriptSaving;

  constructor(
    private readonly place: ScreenplayPlace,
    readonly episodeId: Id,
  ) {
    const { store, edges } = place;
    this.files = new EpisodeFiles(edges.drafts, episodeId);
    this.saving = new ScriptSaving({
      episodeId,
      saveScript: (id, script) => store.api.drama.saveScript(id, script),
      clock: edges.clock,
      live: () => store.live,
      stored: (text) => this.savedAs(text),
      failed: (text, reason) => this.notSaved(text, reason),
      doubted: (newest) => this.doubted(newest),
      failedText: () => this.failedText(),
    });
  }

  /** The text the service does not hold yet, if any. */
  get unsavedText(): string | undefined {
    return this.unsaved?.text;
  }

  /** Settles once no save of this episode is out. */
  saved(): Promise<void> {
    return this.saving.settled();
  }

  /** `request` sent at once, or once the save out has ended. */
  afterSave<T>(request: () => Promise<T>): Promise<T> {
    return this.saving.busy ? this.saving.settled().then(request) : request();
  }

  // ---- what the person and the service do ----

  /** Shown in the script view: fetched, with unsaved text winning over the service's. */
  async open(): Promise<void> {
    const { store } = this.place;
    const fetch = ++this.fetches;
    const edits = this.edits;
    const stale = () => fetch !== this.fetches || !this.isCurrent();
    store.setScriptLoad("loading");
    await this.saving.settled();
    let text: string | undefined;
    try {
      const reply = await store.api.drama.getScript(this.episodeId);
      if (reply.ok === true) text = await this.served(reply.script ?? "");
    } catch {
      // told below, like a refusal
    }
    if (text === undefined) {
      if (stale()) return;
      text = this.unsaved?.text ?? (await this.restoreDraft())?.text;
      await this.offerPrevious(edits, text);
      if (stale()) return;
      if (text !== undefined && edits === this.edits) this.show(text, true);
      else store.setScriptLoad("failed");
      return;
    }
    await this.offerPrevious(edits, text);
    if (stale()) return;
    // Text typed while the fetch was out is newer than anything it brings.
    if (edits !== this.edits) store.setScriptLoad("idle");
    // Unsaved text is shown where it can be saved and discarded.
    else this.show(text, this.unsaved !== undefined);
  }

  /** Every keystroke in the editor. */
  type(text: string): void {
    this.edits++;
    this.dropPrevious();
    this.place.store.setScriptText(text);
    this.place.shows(this);
    // An emptied screenplay is never sent; its last words stay in the draft.
    if (text === "") return;
    this.writtenHere = true;
    const before = this.unsaved;
    if (text === this.stored) {
      this.forget();
      return;
    }
    this.remember({
      text,
      since: before?.since ?? this.place.edges.now(),
      failed: before?.failed ?? false,
      restored: before?.restored ?? false,
      unwritten: before?.unwritten ?? false,
    });
    this.draftDue = true;
    // Not restarted by later keys, so steady typing is on disk every DRAFT_DELAY_MS too.
    this.draftTimer ??= this.place.edges.clock.setTimeout(() => {
      this.draftTimer = undefined;
      this.writeDueDraft();
    }, DRAFT_DELAY_MS);
  }

  /**
   * The editor lost focus: its text is stored, unless it was emptied. `editorText`
   * is what the editor holds then; keys typed right before a click may not have
   * reached the store yet.
   */
  blur(editorText?: string): Promise<void> {
    const { store } = this.place;
    if (editorText !== undefined && editorText !== store.getState().scriptText) {
      this.type(editorText);
    }
    const text = store.getState().scriptText;
    if (text !== "") {
      this.writeDueDraft(); // on disk before the save goes
      this.saving.send(text);
    }
    return this.saving.settled();
  }

  /** The failed text, if any, sent again. */
  retry(): void {
    this.saving.retry();
  }

  /** "丢弃草稿": the service's text replaces the unsaved one, and is fetched again. */
  discard(): Promise<void> {
    this.forget();
    this.fetches++; // a fetch out now would bring what was just discarded
    this.place.store.setScriptText(this.stored ?? "");
    this.place.shows(this);
    return this.open();
  }

  /** A generated screenplay: it replaces whatever was held, which is kept as the previous version. */
  generated(text: string): void {
    const current = this.isCurrent();
    const held =
      this.unsaved?.text || (current ? this.place.store.getState().scriptText : this.stored);
    this.stored = text;
    // A version still offered is the person's; the one it would replace now came from the service.
    const kept = !this.previous && held && held !== text ? this.keepPrevious(held) : undefined;
    this.forget(kept);
    this.writtenHere = false;
    if (!current) return;
    this.fetches++; // a fetch sent before this reply holds older text
    this.show(text);
  }

  /** The previous version back, stored with a save (free, unlike a regenerate). */
  restorePrevious(): void {
    const previous = this.previous;
    if (!previous) return;
    const { store, edges } = this.place;
    this.previous = undefined;
    store.setPreviousScript(this.episodeId, undefined);
    this.edits++;
    this.fetches++; // a fetch out now would bring the text just replaced
    this.writtenHere = true;
    store.setScriptText(previous.text);
    this.place.shows(this);
    let onDisk: Promise<boolean | undefined> | undefined;
    if (previous.text !== this.stored) {
      this.remember({
        text: previous.text,
        since: edges.now(),
        failed: false,
        restored: false,
        unwritten: false,
      });
      onDisk = this.writeDraft();
    }
    // The previous version's file goes once the draft holds its text.
    this.files.clearPrevious(onDisk);
    this.saving.send(previous.text);
  }

  /**
   * Before the program ends: the editor's text (`editorText`, for the current
   * episode) or a failed one is sent; settles once answered and on disk.
   */
  async flush(editorText?: string): Promise<void> {
    this.writeDueDraft();
    const text = editorText !== undefined ? editorText : this.failedText();
    if (text !== undefined && text !== "" && this.unsaved) this.saving.send(text);
    await this.saving.settled();
    await this.files.written();
  }

  /** The episode or the workspace is left: its due draft goes to disk now. */
  leave(): void {
    this.writeDueDraft();
  }

  /** The workspace is left: no more timers of its own. */
  stop(): void {
    this.saving.stop();
    this.place.edges.clock.clearTimeout(this.draftTimer);
    this.draftTimer = undefined;
  }

  // ---- what the saves found ----

  private savedAs(text: string): void {
    this.stored = text;
    const entry = this.unsaved;
    if (entry?.text === text) this.forget();
    else if (entry?.failed) this.remember({ ...entry, failed: false });
  }

  private notSaved(text: string, reason: string): void {
    const entry = this.unsaved;
    // The text sent, or a newer one typed meanwhile, stays unsaved and on disk.
    this.remember({
      ...(entry ?? {
        text,
        since: this.place.edges.now(),
        restored: false,
        unwritten: false,
      }),
      failed: true,
    });
    if (!entry) void this.writeDraft();
    if (!entry?.failed) this.place.store.alert(notSavedMessage(this.name(), reason));
  }

  /** Which text the service holds is open: the newest sent counts as unsaved until stored. */
  private doubted(newest: string): void {
    this.stored = undefined;
    if (this.unsaved) return;
    this.remember({
      text: newest,
      since: this.place.edges.now(),
      failed: false,
      restored: false,
      unwritten: false,
    });
    void this.writeDraft();
  }

  // ---- what a fetch found ----

  /** The service's text: answers what the editor shows. A failed unsaved text is sent again. */
  private async served(serviceText: string): Promise<string> {
    const held = this.stored;
    this.stored = serviceText;
    const entry = this.unsaved ?? (await this.restoreDraft(serviceText));
    if (!entry) {
      // The text typed here, stored, has since been replaced at the service.
      if (this.writtenHere && held && held !== serviceText && !this.previous) {
        void this.keepPrevious(held);
        this.writtenHere = false;
      }
      return serviceText;
    }
    if (entry.text === serviceText) {
      this.forget();
      return serviceText;
    }
    if (entry.failed) this.saving.send(entry.text);
    return entry.text;
  }

  /** A draft on disk that differs from the service's text comes back as unsaved. */
  private async restoreDraft(serviceText?: string): Promise<Unsaved | undefined> {
    const edits = this.edits;
    const draft = await this.files.loadDraft();
    // Typing or a save since the draft was asked for knows better.
    if (!draft || this.unsaved || edits !== this.edits) return this.unsaved;
    if (draft.text === "" || draft.text === (serviceText ?? this.stored)) {
      this.files.clearDraft();
      return undefined;
    }
    const entry: Unsaved = {
      text: draft.text,
      since: draft.savedAt,
      failed: false,
      restored: true,
      unwritten: false,
    };
    this.remember(entry);
    return entry;
  }

  /** At the first opening, a previous version on disk is offered again, unless edited since. */
  private async offerPrevious(edits: number, shown: string | undefined): Promise<void> {
    if (this.previousAsked) return;
    this.previousAsked = true;
    const found = await this.files.loadPrevious();
    if (!found || this.previous) return;
    if (found.text === "" || found.text === shown || edits !== this.edits) {
      this.files.clearPrevious();
      return;
    }
    this.previous = { text: found.text, since: found.savedAt };
    this.place.store.setPreviousScript(this.episodeId, { since: found.savedAt });
  }

  // ---- inside ----

  private keepPrevious(text: string): Promise<boolean | undefined> {
    const since = this.place.edges.now();
    this.previous = { text, since };
    this.place.store.setPreviousScript(this.episodeId, { since });
    return this.files.writePrevious(text);
  }

  private dropPrevious(): void {
    if (!this.previous) return;
    this.previous = undefined;
    this.place.store.setPreviousScript(this.episodeId, undefined);
    this.files.clearPrevious();
  }

  private show(text: string, edit = false): void {
    this.place.store.showScript(text, { edit });
    this.place.shows(this);
  }

  private remember(entry: Unsaved): void {
    this.unsaved = entry;
    this.place.store.setScriptNote(this.episodeId, noteOf(entry));
  }

  /** The unsaved text is gone; its draft goes once `kept` (if given) holds it elsewhere. */
  private forget(kept?: Promise<boolean | undefined>): void {
    if (!this.unsaved) return;
    this.unsaved = undefined;
    this.draftDue = false;
    this.files.clearDraft(kept);
    this.place.store.setScriptNote(this.episodeId, undefined);
  }

  private writeDueDraft(): void {
    this.place.edges.clock.clearTimeout(this.draftTimer);
    this.draftTimer = undefined;
    if (!this.draftDue) return;
    this.draftDue = false;
    void this.writeDraft();
  }

  /** The unsaved text to disk; a failed write is said until one succeeds. */
  private writeDraft(): Promise<boolean | undefined> {
    const text = this.unsaved?.text;
    if (text === undefined) return Promise.resolve(undefined);
    const written = this.files.writeDraft(text);
    void written.then((ok) => {
      const entry = this.unsaved;
      if (ok === undefined || !entry) return;
      // A newer text not written yet is no more on disk than before.
      const unwritten = !ok || (entry.text !== text && entry.unwritten);
      if (unwritten !== entry.unwritten) this.remember({ ...entry, unwritten });
    });
    return written;
  }

  private failedText(): string | undefined {
    return this.unsaved?.failed ? this.unsaved.text : undefined;
  }

  private isCurrent(): boolean {
    return sameId(currentEpisode(this.place.store.getState())?.id, this.episodeId);
  }

  private name(): string {
    const episode = episodesOf(this.place.store.getState()).find(
      (e) => idKey(e.id) === idKey(this.episodeId),
    );
    if (!episode) return "这一集";
    return episode.title || `第 ${episode.episode_no ?? "?"} 集`;
  }
}

function noteOf(entry: Unsaved): UnsavedNote {
  const { since, failed, restored, unwritten } = entry;
  return unwritten ? { since, failed, restored, unwritten } : { since, failed, restored };
}
