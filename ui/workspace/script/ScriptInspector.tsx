import { currentShots, episodeHeading } from "../model/selectors";
import type { WorkspaceState } from "../model/state";
import type { WorkspaceStore } from "../model/store";
import { firstSceneHeading, screenplayLineCount } from "./screenplayStats";
import { SplitButton } from "./SplitButton";

/** Inspector of the "script" view: the screenplay's size and state. */
export function ScriptInspector({
  store,
  state,
}: {
  store: WorkspaceStore;
  state: WorkspaceState;
}) {
  const hasScript = state.scriptText !== "";
  return (
    <>
      <div className="ih">
        <div className="t">
          <h3>{episodeHeading(state)}</h3>
        </div>
        <div className="sub">本集剧本</div>
      </div>
      <div className="ibody">
        <div className="fld">
          <label>当前场次</label>
          <div className="ins-text">{firstSceneHeading(state.scriptText) ?? "—"}</div>
        </div>
        <div className="fld">
          <label>剧本规模</label>
          <div className="ins-kv">
            <b>{screenplayLineCount(state.scriptText)}</b> 行 · <b>{currentShots(state).length}</b>{" "}
            分镜
          </div>
        </div>
        <div className="fld">
          <label>状态</label>
          <div className="ins-text">{hasScript ? "已生成,可切分镜" : "未生成"}</div>
        </div>
      </div>
      {hasScript && (
        <div className="if">
          <SplitButton store={store} state={state} className="b pri" style={{ width: "100%" }} />
        </div>
      )}
    </>
  );
}
