import { memo } from "react";
import { rovingItem, useRoving, type RovingKeys } from "../../widgets/useRoving";
import { ImageIcon } from "../../widgets/icons";
import { inRun, RUN_LENGTH, runStarts } from "../../widgets/runs";
import { useKeyed, useSelected } from "../../widgets/useStore";
import { ImageFace } from "../images/ImageFace";
import { idKey, shotKey, type ShotRecord } from "../model/records";
import { currentShots } from "../model/selectors";
import type { ViewProps, WorkspaceStore } from "../model/store";
import { sceneExcerpt, shotNoText, thumbCycleClass } from "./shotFaces";

/**
 * The "board" view: one card per shot of the current episode. It reads only the shot list
 * and the selection, and each card only its own image entry, so a poll answer for one shot
 * redraws that one card, not the board (a drama's board may hold hundreds of shots).
 */
export const StoryboardView = memo(function StoryboardView({ store }: ViewProps) {
  const shots = useSelected(store, currentShots);
  const selectedIndex = useSelected(store, (s) => s.selectedShotIndex);
  // The cards are one Tab stop; arrow keys move along them, Enter selects.
  const roving = useRoving("board", shots.length, selectedIndex);
  return (
    <>
      <div className="sec">
        <h2>场次 1 · 分镜</h2>
        <span className="mt">{shots.length} 个分镜</span>
      </div>
      <div className="board">
        {runStarts(shots.length).map((from) => (
          <CardRun
            key={from}
            shots={shots}
            from={from}
            store={store}
            roving={roving.keys}
            stop={inRun(roving.stop, from)}
          />
        ))}
      </div>
    </>
  );
});

interface CardRunProps {
  shots: ShotRecord[];
  from: number;
  store: WorkspaceStore;
  roving: RovingKeys;
  /** The Tab stop's position when it is in this run, else -1. */
  stop: number;
}

// Cards in runs (widgets/runs.ts): one card's redraw walks its run, not the 500 cards.
const CardRun = memo(function CardRun({ shots, from, store, roving, stop }: CardRunProps) {
  return (
    <>
      {shots.slice(from, from + RUN_LENGTH).map((shot, i) => (
        <ShotCard
          key={from + i}
          shot={shot}
          position={from + i}
          store={store}
          roving={roving}
          tabStop={from + i === stop}
        />
      ))}
    </>
  );
});

interface ShotCardProps {
  shot: ShotRecord;
  position: number;
  store: WorkspaceStore;
  roving: RovingKeys;
  tabStop: boolean;
}

// A click only selects: the placeholder's hint notwithstanding, nothing starts here.
const ShotCard = memo(function ShotCard({ shot, position, store, roving, tabStop }: ShotCardProps) {
  const key = idKey(shotKey(shot));
  const state = useKeyed(store, store.shotImageChanges, key, (s) => s.shotImages[key]);
  const selected = useKeyed(
    store,
    store.shotSelectionChanges,
    String(position),
    (s) => s.selectedShotIndex === position,
  );
  const number = `SHOT ${shotNoText(shot.shot_no)}`;
  const scene = sceneExcerpt(shot);
  const dialogue = shot.dialogue || "—";
  const placeholder = (
    <div className="thumb-empty">
      <ImageIcon />
      <span>点击生成首帧</span>
      {shot.duration_sec ? <span className="dur">{shot.duration_sec}s</span> : null}
    </div>
  );
  const generating = (
    <div className="gen-ov">
      <div className="spin" />
      AI 出图中…
    </div>
  );
  return (
    <div
      className={selected ? "card sel" : "card"}
      {...rovingItem(roving, position, tabStop, () => store.selectShot(position))}
      aria-current={selected || undefined}
    >
      {/* The card is named by its caption: the picture's hints ("点击生成首帧", which a click
          does not do, "AI 出图中…") would read as the names of the inspector's buttons. */}
      <div className={`thumb ${thumbCycleClass(position)}`} aria-hidden="true">
        <ImageFace state={state} placeholder={placeholder} generating={generating} />
      </div>
      <div className="cmeta">
        <div className="no">
          <span>{number}</span>
          <span>{scene}</span>
        </div>
        <div className="dlg">{dialogue}</div>
      </div>
    </div>
  );
});
