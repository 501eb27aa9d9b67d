import { ImageIcon } from "../../widgets/icons";
import { InspectorAction, InspectorHead } from "../../widgets/InspectorParts";
import { ImageFace } from "../images/ImageFace";
import { startShotImage } from "../images/imageJobs";
import { imageOf, isGenerating } from "../images/imageStates";
import { idKey, shotKey } from "../model/records";
import { selectedShot, selectedShotImage } from "../model/selectors";
import type { ViewProps } from "../model/store";
import { useSelected } from "../../widgets/useStore";

/** Inspector of the "board" and "video" views, for the selected shot. */
export function ShotInspector({ store }: ViewProps) {
  const shot = useSelected(store, selectedShot);
  const entry = useSelected(store, selectedShotImage);
  if (!shot) return <div className="empty-hint">选择一个分镜</div>;
  const image = imageOf(entry);
  const generating = isGenerating(entry);
  const placeholder = (
    <div className="pv-empty pv-compact">
      <ImageIcon className="pv-ic" />
      <div className="pv-copy">
        <div className="pv-title">尚未生成画面</div>
        <div className="pv-sub">底部按钮会使用当前分镜提示词生成首帧</div>
      </div>
    </div>
  );
  const preview = (
    <ImageFace
      state={entry}
      placeholder={placeholder}
      generating={
        <div className="pv-gen">
          <div className="spin" />
          AI 出图中…
        </div>
      }
    />
  );
  const chip = image ? "已出图" : generating ? "生成中" : "待出图";
  const previewState = image ? "已生成" : generating ? "生成中" : "待生成";
  // The text areas are scratch space: a new shot starts from its own texts.
  const textsKey = idKey(shotKey(shot));
  return (
    <>
      <InspectorHead title={`镜头 ${shot.shot_no ?? ""}`}>
        <div className="sub">
          {shot.scene || "场次 1"}{" "}
          <span className={image ? "schip approved" : "schip review"}>● {chip}</span>
        </div>
        <div className="ins-stat">
          <span className="is-k">时长</span>
          <span className="is-v">{shot.duration_sec ?? "—"}s</span>
          <span className="is-k">运镜</span>
          <span className="is-v">{shot.camera || "—"}</span>
          <span className="is-k">成本</span>
          <span className="is-v">¥0.32</span>
        </div>
      </InspectorHead>
      <div className="ibody">
        <div className="shot-preview-card">
          <div className="shot-preview-head">
            首帧预览
            <span className={`shot-preview-state${image ? " done" : generating ? " run" : ""}`}>
              {previewState}
            </span>
          </div>
          <div className="insp-preview shot-preview">{preview}</div>
        </div>
        <details className="fold" open key={`dlg:${textsKey}`}>
          <summary>台词 / 动作</summary>
          <textarea rows={3} aria-label="台词 / 动作" defaultValue={shot.dialogue ?? ""} />
        </details>
        <details className="fold" open key={`vp:${textsKey}`}>
          <summary>画面描述 · 出图提示词</summary>
          <textarea
            rows={7}
            aria-label="画面描述 · 出图提示词"
            style={{ fontFamily: "var(--mono)", fontSize: 11 }}
            defaultValue={shot.visual_prompt ?? ""}
          />
        </details>
      </div>
      <InspectorAction
        label={generating ? "出图中…" : image ? "重新生成首帧 · ¥0.32" : "✨ 生成首帧 · ¥0.32"}
        disabled={generating}
        onClick={() => void startShotImage(store, shot)}
      />
    </>
  );
}
