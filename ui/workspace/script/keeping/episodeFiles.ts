// An episode's two files in the shell's draft store: the draft of text the
// service does not hold yet, and the previous version, the text the person had
// before a service answer replaced it. Both go through the same three draft
// calls, the previous version under a name of its own (".previous" after the
// episode id), so the shell keeps it as one more plain file.

import type { DraftCalls, StoredDraft } from "../../../core/api";
import { idKey, type Id } from "../../model/records";

/** The draft name of an episode's previous version. */
export function previousName(episodeId: Id): string {
  return `${idKey(episodeId)}.previous`;
}

/**
 * Every write and removal of one episode goes out after the one before, so the
 * last one wins on disk. Without a draft store (outside the shell) nothing is
 * kept and no write counts as failed.
 */
export class EpisodeFiles {
  private disk: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly drafts: DraftCalls<Id> | undefined,
    private readonly episodeId: Id,
  ) {}

  loadDraft(): Promise<StoredDraft | null> {
    return this.drafts?.load(this.episodeId) ?? Promise.resolve(null);
  }

  /** True once on disk, false when the write failed, undefined without a draft store. */
  writeDraft(text: string): Promise<boolean | undefined> {
    return this.queue((drafts) => drafts.save(this.episodeId, text));
  }

  /** Removes the draft, once `kept` (if given) has not answered false: then it is the only copy. */
  clearDraft(kept?: Promise<boolean | undefined>): void {
    void this.queue(async (drafts) => {
      if ((await kept) !== false) await drafts.clear(this.episodeId);
    });
  }

  loadPrevious(): Promise<StoredDraft | null> {
    return this.drafts?.load(previousName(this.episodeId)) ?? Promise.resolve(null);
  }

  writePrevious(text: string): Promise<boolean | undefined> {
    return this.queue((drafts) => drafts.save(previousName(this.episodeId), text));
  }

  /** Removes the previous version, once `kept` (if given) has not answered false. */
  clearPrevious(kept?: Promise<boolean | undefined>): void {
    void this.queue(async (drafts) => {
      if ((await kept) !== false) await drafts.clear(previousName(this.episodeId));
    });
  }

  /** Settles once every write and removal asked for so far has ended. */
  async written(): Promise<void> {
    await this.disk;
  }

  private queue<T>(write: (drafts: DraftCalls<Id>) => Promise<T>): Promise<T | undefined> {
    const drafts = this.drafts;
    if (!drafts) return Promise.resolve(undefined);
    const done = this.disk.then(() => write(drafts));
    this.disk = done.catch(() => undefined);
    return done;
  }
}
