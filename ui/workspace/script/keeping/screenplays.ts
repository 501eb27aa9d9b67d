// The open drama's screenplays: one object per episode (episodeScreenplay.ts),
// made when first needed and kept while the drama is open, so that an
// episode's unsaved text, its save out and its retry outlive a switch to
// another episode. The store calls only what `ScreenplayKeeping` names; the
// script view's actions reach the rest through `screenplaysOf`.

import { idKey, type Id } from "../../model/records";
import { currentEpisode } from "../../model/selectors";
import type { ScreenplayEdges, ScreenplayKeeping, WorkspaceStore } from "../../model/store";
import { EpisodeScreenplay } from "./episodeScreenplay";

export class Screenplays implements ScreenplayKeeping {
  private readonly episodes = new Map<string, EpisodeScreenplay>();
  /** The episode whose text the store's `scriptText` holds. */
  private shown: EpisodeScreenplay | undefined;

  constructor(
    private readonly store: WorkspaceStore,
    private readonly edges: ScreenplayEdges,
  ) {}

  /** The screenplay of `episodeId`. */
  of(episodeId: Id): EpisodeScreenplay {
    const key = idKey(episodeId);
    let screenplay = this.episodes.get(key);
    if (!screenplay) {
      screenplay = new EpisodeScreenplay(
        { store: this.store, edges: this.edges, shows: (s) => (this.shown = s) },
        episodeId,
      );
      this.episodes.set(key, screenplay);
    }
    return screenplay;
  }

  /** The current episode's screenplay, if there is an episode. */
  current(): EpisodeScreenplay | undefined {
    const episode = currentEpisode(this.store.getState());
    return episode && this.of(episode.id);
  }

  // A screenplay is never shown under another episode's title: the text of the
  // episode opened, unsaved or none, shows at once; the left one's is on disk.
  open(): void {
    const screenplay = this.current();
    if (screenplay !== this.shown) {
      this.shown?.leave();
      this.shown = screenplay;
      this.store.showScript(screenplay?.unsavedText ?? "");
    }
    if (screenplay && this.store.getState().currentView === "script") void screenplay.open();
  }

  /** The editor lost focus: its text is stored, and every other failed one sent again. */
  blur(editorText?: string): Promise<void> {
    const screenplay = this.current();
    if (!screenplay && editorText !== undefined) this.store.setScriptText(editorText);
    const saved = screenplay?.blur(editorText) ?? Promise.resolve();
    for (const other of this.episodes.values()) if (other !== screenplay) other.retry();
    return saved;
  }

  leave(): void {
    for (const screenplay of this.episodes.values()) {
      screenplay.leave();
      screenplay.stop();
    }
  }

  async flush(): Promise<void> {
    const current = this.current();
    const editorText = this.store.getState().scriptText;
    await Promise.all(
      [...this.episodes.values()].map((screenplay) =>
        screenplay.flush(screenplay === current ? editorText : undefined),
      ),
    );
  }
}

export function keepScreenplays(store: WorkspaceStore, edges: ScreenplayEdges): Screenplays {
  return new Screenplays(store, edges);
}

/** The store's screenplays as the script view's actions use them. */
export function screenplaysOf(store: WorkspaceStore): Screenplays {
  const kept = store.screenplays;
  if (!(kept instanceof Screenplays)) throw new Error("this store keeps no screenplays");
  return kept;
}
