import { currentShots, episodeHeading } from "../model/selectors";
import type { ViewProps } from "../model/store";
import { useSelected } from "../../widgets/useStore";
import { firstSceneHeading, screenplayLineCount } from "./screenplayStats";
import { SplitButton } from "./SplitButton";

/** Inspector of the "script" view: the screenplay's size and state. */
export function ScriptInspector({ store }: ViewProps) {
  const heading = useSelected(store, episodeHeading);
  const text = useSelected(store, (s) => s.scriptText);
  const shotCount = useSelected(store, (s) => currentShots(s).length);
  const hasScript = text !== "";
  return (
    <>
      <div className="ih">
        <div className="t">
          <h3>{heading}</h3>
        </div>
        <div className="sub">本集剧本</div>
      </div>
      <div className="ibody">
        <div className="fld">
          <label>当前场次</label>
          <div className="ins-text">{firstSceneHeading(text) ?? "—"}</div>
        </div>
        <div className="fld">
          <label>剧本规模</label>
          <div className="ins-kv">
            <b>{screenplayLineCount(text)}</b> 行 · <b>{shotCount}</b> 分镜
          </div>
        </div>
        <div className="fld">
          <label>状态</label>
          <div className="ins-text">{hasScript ? "已生成,可切分镜" : "未生成"}</div>
        </div>
      </div>
      {hasScript && (
        <div className="if">
          <SplitButton store={store} className="b pri" style={{ width: "100%" }} />
        </div>
      )}
    </>
  );
}
