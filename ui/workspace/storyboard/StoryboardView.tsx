import { memo } from "react";
import { rovingItem, useRoving, type RovingKeys } from "../../widgets/useRoving";
import { ImageIcon } from "../../widgets/icons";
import { ImageFace } from "../images/ImageFace";
import { idKey, shotKey, type ImageState, type ShotRecord } from "../model/records";
import { currentShots } from "../model/selectors";
import type { ViewProps, WorkspaceStore } from "../model/store";
import { sceneExcerpt, shotNoText, thumbCycleClass } from "./shotFaces";

/** The "board" view: one card per shot of the current episode. */
export function StoryboardView({ store, state }: ViewProps) {
  const shots = currentShots(state);
  // The cards are one Tab stop; arrow keys move along them, Enter selects.
  const roving = useRoving("board", shots.length, state.selectedShotIndex);
  return (
    <>
      <div className="sec">
        <h2>场次 1 · 分镜</h2>
        <span className="mt">{shots.length} 个分镜</span>
      </div>
      <div className="board">
        {shots.map((shot, position) => (
          <ShotCard
            key={position}
            shot={shot}
            state={state.shotImages[idKey(shotKey(shot))]}
            position={position}
            selected={position === state.selectedShotIndex}
            store={store}
            roving={roving.keys}
            tabStop={position === roving.stop}
          />
        ))}
      </div>
    </>
  );
}

interface ShotCardProps {
  shot: ShotRecord;
  state: ImageState | undefined;
  position: number;
  selected: boolean;
  store: WorkspaceStore;
  roving: RovingKeys;
  tabStop: boolean;
}

// A click only selects: the placeholder's hint notwithstanding, nothing starts here.
// Memoised: a poll answer changes one shot's entry, and only that card redraws
// (the props are the shot's own record and entry, the store and the list's keys).
const ShotCard = memo(function ShotCard({
  shot,
  state,
  position,
  selected,
  store,
  roving,
  tabStop,
}: ShotCardProps) {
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
