import { memo } from "react";
import { ImageIcon } from "../../widgets/icons";
import { useSelected } from "../../widgets/useStore";
import { ImageFace } from "../images/ImageFace";
import { idKey, shotKey, type ShotRecord } from "../model/records";
import { currentShots } from "../model/selectors";
import type { ViewProps, WorkspaceStore } from "../model/store";
import { sceneExcerpt, shotNoText, thumbCycleClass } from "./shotFaces";

/**
 * The "board" view: one card per shot of the current episode. It reads only the shot list
 * and each card only its own image entry and selection, so a poll answer for one shot
 * redraws that one card, not the board (a drama's board may hold hundreds of shots).
 */
export const StoryboardView = memo(
  function StoryboardView({ store }: ViewProps) {
    const shots = useSelected(store, currentShots);
    return (
      <>
        <div className="sec">
          <h2>场次 1 · 分镜</h2>
          <span className="mt">{shots.length} 个分镜</span>
        </div>
        <div className="board">
          {shots.map((shot, position) => (
            <ShotCard key={position} shot={shot} position={position} store={store} />
          ))}
        </div>
      </>
    );
  },
  (before, after) => before.store === after.store,
);

interface ShotCardProps {
  shot: ShotRecord;
  position: number;
  store: WorkspaceStore;
}

// A click only selects: the placeholder's hint notwithstanding, nothing starts here.
const ShotCard = memo(function ShotCard({ shot, position, store }: ShotCardProps) {
  const key = idKey(shotKey(shot));
  const state = useSelected(store, (s) => s.shotImages[key]);
  const selected = useSelected(store, (s) => s.selectedShotIndex === position);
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
