import { memo } from "react";
import { ImageIcon } from "../../widgets/icons";
import { ImageFace } from "../images/ImageFace";
import { idKey, shotKey, type ImageState, type ShotRecord } from "../model/records";
import { currentShots } from "../model/selectors";
import type { ViewProps, WorkspaceStore } from "../model/store";
import { sceneExcerpt, shotNoText, thumbCycleClass } from "./shotFaces";

/** The "board" view: one card per shot of the current episode. */
export function StoryboardView({ store, state }: ViewProps) {
  const shots = currentShots(state);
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
}

// A click only selects: the placeholder's hint notwithstanding, nothing starts here.
// Memoised: a poll answer changes one shot's entry, and only that card redraws
// (the props are the shot's own record and entry, and the store).
const ShotCard = memo(function ShotCard({ shot, state, position, selected, store }: ShotCardProps) {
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
    <div className={selected ? "card sel" : "card"} onClick={() => store.selectShot(position)}>
      <div className={`thumb ${thumbCycleClass(position)}`}>
        <ImageFace state={state} placeholder={placeholder} generating={generating} />
      </div>
      <div className="cmeta">
        <div className="no">
          <span>SHOT {shotNoText(shot.shot_no)}</span>
          <span>{sceneExcerpt(shot)}</span>
        </div>
        <div className="dlg">{shot.dialogue || "—"}</div>
      </div>
    </div>
  );
});
