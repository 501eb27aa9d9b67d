import { memo } from "react";
import {
  idKey,
  isBusy,
  isWritten,
  shotKey,
  shotsOf,
  type EpisodeRecord,
  type ShotRecord,
} from "../model/records";
import { currentEpisode, episodesOf } from "../model/selectors";
import type { ViewProps, WorkspaceStore } from "../model/store";
import { openAddDialog } from "./addEpisode";
import { keepInPlace } from "../../widgets/keepInPlace";
import { pressable } from "../../widgets/pressable";
import { inRun, RUN_LENGTH, runStarts } from "../../widgets/runs";
import { useKeyed, useSelected } from "../../widgets/useStore";
import { rovingItem, useRoving, type RovingKeys } from "../../widgets/useRoving";
import {
  dialogueExcerpt,
  episodeRowName,
  episodeStatus,
  shotDotClass,
  treeTitle,
} from "./episodeRows";

/**
 * The left pane: the drama's episodes with their progress, and the shots of the open one.
 * It reads only the episode list and the selections, and each shot row only its own image
 * entry, so a poll answer for one shot redraws that one row, not the tree.
 */
export const EpisodeTree = memo(function EpisodeTree({ store }: ViewProps) {
  const episodes = useSelected(store, episodesOf);
  const title = useSelected(store, (s) => s.dramaRecord?.title);
  const selectedEpisode = useSelected(store, (s) => s.selectedEpisodeIndex);
  const selectedShot = useSelected(store, (s) => s.selectedShotIndex);
  const arrivedEpisodes = useSelected(store, (s) => s.arrivedEpisodes);
  const written = episodes.filter(isWritten).length;
  // The episode rows are one Tab stop, the open episode's shot rows another.
  const episodeList = useRoving("episodes", episodes.length, selectedEpisode);
  const openShots = useSelected(store, (s) => shotsOf(currentEpisode(s))?.length ?? 0);
  const shotList = useRoving("shots", openShots, selectedShot);
  return (
    <nav className="tree" aria-label="分集">
      <div className="tree-drama">
        <span className="td-ic">🎬</span>
        <span className="td-name">{title}</span>
        <span className="td-badge">{episodes.length} 集</span>
      </div>
      {episodes.some(isBusy) && (
        <div className="ep-progress" role="status">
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
          open={position === selectedEpisode}
          roving={episodeList.keys}
          tabStop={position === episodeList.stop}
          shotKeys={shotList.keys}
          shotStop={position === selectedEpisode ? shotList.stop : -1}
          arrived={arrivedEpisodes.has(idKey(episode.id))}
          // Only the open episode lists its shots; the others keep their props.
          selectedShotIndex={position === selectedEpisode ? selectedShot : -1}
        />
      ))}
      <div className="ep-add" {...pressable(() => openAddDialog(store))}>
        <span className="ea-ic" aria-hidden="true">
          ＋
        </span>{" "}
        加下一集
      </div>
    </nav>
  );
});

interface EpisodeBlockProps {
  store: WorkspaceStore;
  episode: EpisodeRecord;
  position: number;
  open: boolean;
  arrived: boolean;
  selectedShotIndex: number;
  roving: RovingKeys;
  tabStop: boolean;
  shotKeys: RovingKeys;
  shotStop: number;
}

// Memoised, as are the shot rows: a store change redraws only the rows it touches.
const EpisodeBlock = memo(function EpisodeBlock({
  store,
  episode,
  position,
  open,
  arrived,
  selectedShotIndex,
  roving,
  tabStop,
  shotKeys,
  shotStop,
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
        // Its shots unfold below it and the last open episode's fold above it: the row stays put.
        {...rovingItem(roving, position, tabStop, (row) =>
          keepInPlace(row, () => store.selectEpisode(position)),
        )}
        aria-label={episodeRowName(episode, shotsOf(episode)?.length ?? 0)}
        aria-current={open || undefined}
        aria-expanded={open}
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
      {open && (
        <ShotList
          store={store}
          episode={episode}
          selectedShotIndex={selectedShotIndex}
          roving={shotKeys}
          stop={shotStop}
        />
      )}
    </div>
  );
});

function ShotList({
  store,
  episode,
  selectedShotIndex,
  roving,
  stop,
}: {
  store: WorkspaceStore;
  episode: EpisodeRecord;
  selectedShotIndex: number;
  roving: RovingKeys;
  stop: number;
}) {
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
      {runStarts(shots.length).map((from) => (
        <ShotRowRun
          key={from}
          store={store}
          shots={shots}
          from={from}
          selected={inRun(selectedShotIndex, from)}
          roving={roving}
          stop={inRun(stop, from)}
        />
      ))}
    </div>
  );
}

// Rows in runs (widgets/runs.ts): one row's redraw walks its run, not the episode's shots.
const ShotRowRun = memo(function ShotRowRun({
  store,
  shots,
  from,
  selected,
  roving,
  stop,
}: {
  store: WorkspaceStore;
  shots: ShotRecord[];
  from: number;
  /** The selected position when it is in this run, else -1; `stop` likewise. */
  selected: number;
  roving: RovingKeys;
  stop: number;
}) {
  return (
    <>
      {shots.slice(from, from + RUN_LENGTH).map((shot, i) => (
        <ShotRow
          key={from + i}
          store={store}
          shot={shot}
          position={from + i}
          on={from + i === selected}
          roving={roving}
          tabStop={from + i === stop}
        />
      ))}
    </>
  );
});

const ShotRow = memo(function ShotRow({
  store,
  shot,
  position,
  on,
  roving,
  tabStop,
}: {
  store: WorkspaceStore;
  shot: ShotRecord;
  position: number;
  on: boolean;
  roving: RovingKeys;
  tabStop: boolean;
}) {
  const key = idKey(shotKey(shot));
  const image = useKeyed(store, store.shotImageChanges, key, (s) => s.shotImages[key]);
  const dotClass = shotDotClass(shot, image);
  const excerpt = dialogueExcerpt(shot.dialogue);
  return (
    <div
      className={on ? "shot-row on" : "shot-row"}
      {...rovingItem(roving, position, tabStop, () => store.selectShot(position))}
      // Named whole: the window's accessibility tree drops the row's spans (flex items).
      aria-label={`镜头 ${shot.shot_no ?? ""} ${excerpt}`}
      aria-current={on || undefined}
    >
      <span className={`sr-dot ${dotClass}`} />
      <span className="sr-no">镜头 {shot.shot_no}</span>
      <span className="sr-dlg">{excerpt}</span>
    </div>
  );
});
