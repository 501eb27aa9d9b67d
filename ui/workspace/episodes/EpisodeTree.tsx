import { memo } from "react";
import { useSelected } from "../../widgets/useStore";
import {
  idKey,
  isBusy,
  isWritten,
  shotKey,
  shotsOf,
  type EpisodeRecord,
  type ShotRecord,
} from "../model/records";
import { episodesOf } from "../model/selectors";
import type { WorkspaceState } from "../model/state";
import type { WorkspaceStore } from "../model/store";
import { openAddDialog } from "./addEpisode";
import { dialogueExcerpt, episodeStatus, shotDotClass, treeTitle } from "./episodeRows";

interface Props {
  store: WorkspaceStore;
  state: WorkspaceState;
}

/** The left pane: the drama's episodes with their progress, and the shots of the open one. */
export function EpisodeTree({ store, state }: Props) {
  const episodes = episodesOf(state);
  const written = episodes.filter(isWritten).length;
  return (
    <div className="tree">
      <div className="tree-drama">
        <span className="td-ic">🎬</span>
        <span className="td-name">{state.dramaRecord?.title}</span>
        <span className="td-badge">{episodes.length} 集</span>
      </div>
      {episodes.some(isBusy) && (
        <div className="ep-progress">
          <span className="epp-spin">⟳</span>
          {" AI 正在创作剧本 "}
          {written}/{episodes.length}
          {" 集…"}
        </div>
      )}
      {episodes.map((episode, position) => (
        <EpisodeBlock
          key={position}
          store={store}
          episode={episode}
          position={position}
          open={position === state.selectedEpisodeIndex}
          arrived={state.arrivedEpisodes.has(idKey(episode.id))}
        />
      ))}
      <div className="ep-add" onClick={() => openAddDialog(store)}>
        <span className="ea-ic">＋</span> 加下一集
      </div>
    </div>
  );
}

interface EpisodeBlockProps {
  store: WorkspaceStore;
  episode: EpisodeRecord;
  position: number;
  open: boolean;
  arrived: boolean;
}

// Memoised, as are the shot rows. Each shot row reads its own image entry and selection
// from the store, so one shot's poll answer redraws its row alone, not the open episode's
// whole list (which may hold hundreds of shots).
const EpisodeBlock = memo(function EpisodeBlock({
  store,
  episode,
  position,
  open,
  arrived,
}: EpisodeBlockProps) {
  const status = episodeStatus(episode.status);
  const classes = ["ep-row"];
  if (open) classes.push("open");
  if (status) classes.push(status.cls);
  if (arrived) classes.push("just-arrived");
  return (
    <div className="tree-ep">
      <div
        className={classes.join(" ")}
        // The arrival animation plays once per arrival (model/arrivalRows.ts).
        ref={arrived ? store.arrivals.rowRef(idKey(episode.id)) : undefined}
        onClick={() => store.selectEpisode(position)}
      >
        <span className="ep-caret">{open ? "▾" : "▸"}</span>
        <span className="ep-no">EP{episode.episode_no}</span>
        <span className="ep-title">{treeTitle(episode)}</span>
        {status ? (
          <span className={`ep-state ${status.cls}`}>{status.mark}</span>
        ) : (
          <span className="ep-count">{shotsOf(episode)?.length ?? 0}</span>
        )}
      </div>
      {open && <ShotList store={store} episode={episode} />}
    </div>
  );
});

function ShotList({ store, episode }: { store: WorkspaceStore; episode: EpisodeRecord }) {
  const shots = shotsOf(episode) ?? [];
  if (shots.length === 0) {
    return (
      <div className="shot-tree">
        <div className="shot-empty">还没分镜,去「剧本」切分</div>
      </div>
    );
  }
  return (
    <div className="shot-tree">
      {shots.map((shot, position) => (
        <ShotRow key={position} store={store} shot={shot} position={position} />
      ))}
    </div>
  );
}

const ShotRow = memo(function ShotRow({
  store,
  shot,
  position,
}: {
  store: WorkspaceStore;
  shot: ShotRecord;
  position: number;
}) {
  const key = idKey(shotKey(shot));
  const image = useSelected(store, (s) => s.shotImages[key]);
  const on = useSelected(store, (s) => s.selectedShotIndex === position);
  const dotClass = shotDotClass(shot, image);
  return (
    <div className={on ? "shot-row on" : "shot-row"} onClick={() => store.selectShot(position)}>
      <span className={`sr-dot ${dotClass}`} />
      <span className="sr-no">镜头 {shot.shot_no}</span>
      <span className="sr-dlg">{dialogueExcerpt(shot.dialogue)}</span>
    </div>
  );
});
