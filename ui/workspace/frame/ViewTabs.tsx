import { TabIcon } from "../../widgets/icons";
import { viewAction } from "../model/actions";
import type { ViewProps } from "../model/store";
import { ActionButton } from "./ActionButton";
import { VIEWS, viewOf } from "./views";

/** The tab header of the work pane, with the open view's commands (the board's "一键生成本集分镜图"). */
export function ViewTabs({ store, state }: ViewProps) {
  return (
    <div className="wh">
      {VIEWS.map((view) => {
        const tab = viewAction(view.id, view.tab);
        return (
          <div
            key={view.id}
            className={view.id === state.currentView ? "tab on" : "tab"}
            onClick={() => tab.perform(store)}
          >
            <span className="ic">
              <TabIcon name={view.id} />
            </span>{" "}
            {tab.label}
          </div>
        );
      })}
      <div className="sp" />
      {viewOf(state.currentView).tabActions?.map((action) => (
        <ActionButton key={action.id} action={action} store={store} state={state} />
      ))}
    </div>
  );
}
