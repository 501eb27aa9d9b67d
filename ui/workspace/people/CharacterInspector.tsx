import { PersonIcon } from "../../widgets/icons";
import { InspectorAction, InspectorHead } from "../../widgets/InspectorParts";
import { ImageFace } from "../images/ImageFace";
import { startPortrait } from "../images/imageJobs";
import { imageOf, isGenerating } from "../images/imageStates";
import { RemoteImage } from "../images/RemoteImage";
import { idKey } from "../model/records";
import type { ViewProps } from "../model/store";
import { useSelected } from "../../widgets/useStore";
import { inspectedCharacter, roleLine } from "./characters";

/** Inspector of the "people" view, for the inspected character. */
export function CharacterInspector({ store }: ViewProps) {
  const character = useSelected(store, inspectedCharacter);
  const entry = useSelected(store, (s) => character && s.portraits[idKey(character.id)]);
  if (!character) return <div className="empty-hint">还没有人物</div>;
  const image = imageOf(entry);
  const generating = isGenerating(entry);
  const start = () => void startPortrait(store, character.id);
  const placeholder = (
    <div className="pv-empty pv-action">
      <PersonIcon className="pv-ic" />
      <div className="pv-title">未生成人设图</div>
      <div className="pv-sub">使用下方人设描述生成角色形象</div>
    </div>
  );
  const preview = (
    <ImageFace state={entry} placeholder={placeholder} generating={<div className="fa-skel" />} />
  );
  return (
    <>
      <InspectorHead title={character.name}>
        <div className="sub">{roleLine(character)}</div>
      </InspectorHead>
      <div className="ibody">
        <div className="char-preview-block">
          <div className="insp-preview insp-portrait">{preview}</div>
          <div className="char-actions">
            <button className="ia-btn main" disabled={generating} onClick={start}>
              {image ? "重新生成" : "生成人设图"}
            </button>
            <button className="ia-btn">添加参考图</button>
            <button className="ia-btn">绑定音色</button>
          </div>
        </div>
        <div className="fld prompt-fld">
          <label>人设描述</label>
          <div className="prompt-box">{character.appearance_prompt || "—"}</div>
        </div>
        <div className="fld compact-fld">
          <label>音色</label>
          <div className="ins-text">{character.voice || "未指定"}</div>
        </div>
        <div className="fld compact-fld">
          <label>参考图</label>
          <div className="refs">
            {image && (
              <div className="ref auth">
                <RemoteImage src={image} fallback={null} />
              </div>
            )}
            <div className="ref add">＋</div>
          </div>
        </div>
      </div>
      <InspectorAction
        label={generating ? "出人设图中…" : image ? "重新生成 · ¥0.32" : "✨ 生成人设图 · ¥0.32"}
        disabled={generating}
        onClick={start}
      />
    </>
  );
}
