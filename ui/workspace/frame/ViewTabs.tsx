import { TabIcon } from "../../widgets/icons";
import * as actions from "../model/actions";
import type { View, WorkspaceState } from "../model/state";
import type { WorkspaceStore } from "../model/store";

const TABS: [View, string][] = [
  ["world", "世界观"],
  ["script", "剧本"],
  ["board", "分镜板"],
  ["people", "人物"],
  ["video", "视频片段"],
];

/** The tab header of the work pane, with the board's "一键生成本集分镜图". */
export function ViewTabs({ store, state }: { store: WorkspaceStore; state: WorkspaceState }) {
  return (
    <div className="wh">
      {TABS.map(([view, label]) => (
        <div
          key={view}
          className={view === state.currentView ? "tab on" : "tab"}
          onClick={() => actions.clickTab(store, view)}
        >
          <span className="ic">
            <TabIcon name={view} />
          </span>{" "}
          {label}
        </div>
      ))}
      <div className="sp" />
      {state.currentView === "board" && (
        <button className="b pri" onClick={() => actions.generateAllImages(store)}>
          ✨ 一键生成本集分镜图
        </button>
      )}
    </div>
  );
}
