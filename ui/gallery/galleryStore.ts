// The gallery's list, its loading flag and the cover poll, without React, so
// that tests drive it with a fake clock and scripted replies.

import { notDone, refusal } from "../core/answers";
import type { DramaListAnswer } from "../core/api";
import { Lifetime } from "../core/lifetime";
import { Recovery, windowWakeups, type Wakeups } from "../core/recovery";
import { PollScheduler, type Clock } from "../core/polls";
import type { DramaListItem } from "../core/records";
import { hasPendingCover } from "./cards";

export const COVER_POLL_MS = 3000;
/** One poll timer performs at most this many quiet reloads, then stops itself. */
export const COVER_POLL_MAX_RELOADS = 30;

const COVER_POLL = "covers";

export interface GalleryState {
  dramas: DramaListItem[];
  loading: boolean;
  /** Why the list could not be loaded, shown in its place; null once it is. */
  failure: string | null;
  /** Loading again after a failure (the failure stays on screen meanwhile). */
  retrying: boolean;
}

export const initialGalleryState: GalleryState = {
  dramas: [],
  loading: true,
  failure: null,
  retrying: false,
};

const WHAT = "作品列表没有加载出来";

export interface GalleryDeps {
  list: () => Promise<DramaListAnswer>;
  clock: Clock;
  /** When to try again by itself after a failure; the window's focus and `online` in the page. */
  wakeups?: Wakeups;
}

export class GalleryStore {
  private state = initialGalleryState;
  private readonly listeners = new Set<() => void>();
  private readonly polls: PollScheduler;
  private readonly lifetime = new Lifetime({
    start: () => void this.start(),
    stop: () => this.dispose(),
    // StrictMode's remount: the first load's answer is still welcome.
    resume: () => {
      this.disposed = false;
    },
  });
  private disposed = false;
  private issued = 0;
  private shown = 0;
  private readonly recovery: Recovery;

  constructor(private readonly deps: GalleryDeps) {
    this.polls = new PollScheduler(deps.clock);
    this.recovery = new Recovery(() => this.retry(), deps.clock, deps.wakeups ?? windowWakeups);
  }

  // ---- reading and subscribing (useSyncExternalStore) ----

  getState = (): GalleryState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  isPolling(): boolean {
    return this.polls.has(COVER_POLL);
  }

  /** Ties the store to the mounted gallery (see core/lifetime.ts); returns the unmount. */
  mount(): () => void {
    return this.lifetime.mount();
  }

  /** The full load done once when the gallery is mounted. */
  start(): Promise<void> {
    return this.load(true);
  }

  /** The gallery went away: no timer survives it and no late reply reaches it. */
  dispose(): void {
    this.disposed = true;
    this.polls.stopAll();
    this.recovery.stop();
  }

  /** "重试", and the automatic attempts after a failure: the failure stays shown until it ends. */
  async retry(): Promise<void> {
    if (this.disposed || this.state.retrying || this.state.loading) return;
    this.update({ retrying: true });
    await this.load(true, false);
    if (!this.disposed) this.update({ retrying: false });
  }

  private async load(full: boolean, blank = full): Promise<void> {
    const seq = ++this.issued;
    if (blank) this.update({ loading: true });
    let reply: DramaListAnswer | undefined;
    let failure: string | null = null;
    try {
      reply = await this.deps.list();
      if (reply.ok !== true) failure = `${WHAT}:${refusal(reply, "服务没有给出列表")}`;
    } catch (error) {
      failure = notDone(WHAT, error);
    }
    if (this.disposed) return;
    const patch: Partial<GalleryState> = blank ? { loading: false } : {};
    // A quiet reload that fails keeps the list on screen and says nothing; a full load
    // says why it has no list. Reloads overlap: an answer older than the list on screen
    // would bring back stale covers.
    const fresh = reply?.ok === true && seq > this.shown;
    if (fresh) {
      this.shown = seq;
      patch.dramas = reply!.dramas ?? [];
      patch.failure = null;
    } else if (full && failure !== null) {
      patch.failure = failure;
    }
    if (fresh || full) this.update(patch);
    if (fresh) {
      this.recovery.succeeded();
      this.evaluatePoll(full);
    } else if (full && failure !== null) {
      this.recovery.failed();
    }
  }

  /**
   * Only a full load may start a poll: a quiet reload answering after its poll
   * stopped must not start another one.
   */
  private evaluatePoll(mayStart: boolean): void {
    const pending = hasPendingCover(this.state.dramas);
    const polling = this.polls.has(COVER_POLL);
    if (pending && !polling && mayStart) this.startPoll();
    else if (!pending && polling) this.polls.stop(COVER_POLL);
  }

  // The tick does not wait for its reload: reloads may overlap, and the
  // numbering in `load` keeps an older answer from replacing a newer list.
  private startPoll(): void {
    let ticks = 0;
    this.polls.start(COVER_POLL, COVER_POLL_MS, () => {
      ticks += 1;
      if (ticks > COVER_POLL_MAX_RELOADS) this.polls.stop(COVER_POLL);
      else void this.load(false);
    });
  }

  private update(patch: Partial<GalleryState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
}
