// The gallery's list, its loading flag and the cover poll, without React, so
// that tests drive it with a fake clock and scripted replies.

import type { Envelope } from "../core/api";
import { hasPendingCover, type DramaListItem } from "./cards";

export const COVER_POLL_MS = 3000;
/** One poll timer performs at most this many quiet reloads, then stops itself. */
export const COVER_POLL_MAX_RELOADS = 30;

export interface IntervalClock {
  setInterval(tick: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export interface GalleryState {
  dramas: DramaListItem[];
  loading: boolean;
}

export const initialGalleryState: GalleryState = { dramas: [], loading: true };

export interface GalleryDeps {
  list: () => Promise<Envelope>;
  clock: IntervalClock;
  onChange: (state: GalleryState) => void;
}

export class GalleryStore {
  private state = initialGalleryState;
  private poll: { handle: unknown; ticks: number } | null = null;
  private disposed = false;
  private issued = 0;
  private shown = 0;

  constructor(private readonly deps: GalleryDeps) {}

  getState(): GalleryState {
    return this.state;
  }

  isPolling(): boolean {
    return this.poll !== null;
  }

  /** The full load done once when the gallery is mounted. */
  start(): Promise<void> {
    return this.load(true);
  }

  /** The gallery went away: no timer survives it and no late reply reaches it. */
  dispose(): void {
    this.disposed = true;
    this.stopPoll();
  }

  private async load(full: boolean): Promise<void> {
    const seq = ++this.issued;
    if (full) this.update({ loading: true });
    const reply = await this.deps.list().catch(() => undefined);
    if (this.disposed) return;
    const patch: Partial<GalleryState> = full ? { loading: false } : {};
    // A refused or failed load keeps the current list and says nothing. Reloads
    // overlap: an answer older than the list on screen would bring back stale covers.
    const fresh = reply?.ok === true && seq > this.shown;
    if (fresh) {
      this.shown = seq;
      patch.dramas = listItems(reply.dramas);
    }
    if (fresh || full) this.update(patch);
    if (fresh) this.evaluatePoll(full);
  }

  /**
   * Only a full load may start a poll: a quiet reload answering after its poll
   * stopped must not start another one.
   */
  private evaluatePoll(mayStart: boolean): void {
    const pending = hasPendingCover(this.state.dramas);
    if (pending && !this.poll && mayStart) this.startPoll();
    else if (!pending && this.poll) this.stopPoll();
  }

  private startPoll(): void {
    const poll = { handle: undefined as unknown, ticks: 0 };
    poll.handle = this.deps.clock.setInterval(() => {
      poll.ticks += 1;
      if (poll.ticks > COVER_POLL_MAX_RELOADS) this.stopPoll();
      else void this.load(false);
    }, COVER_POLL_MS);
    this.poll = poll;
  }

  private stopPoll(): void {
    if (!this.poll) return;
    this.deps.clock.clearInterval(this.poll.handle);
    this.poll = null;
  }

  private update(patch: Partial<GalleryState>): void {
    this.state = { ...this.state, ...patch };
    this.deps.onChange(this.state);
  }
}

/** The `dramas` of an answer; an entry that is not an object (null, text) has no card. */
function listItems(dramas: unknown): DramaListItem[] {
  if (!Array.isArray(dramas)) return [];
  return dramas.filter((item): item is DramaListItem => typeof item === "object" && item !== null);
}
