import { TabIcon } from "../../widgets/icons";
import { viewAction } from "../model/actions";
import type { ViewProps } from "../model/store";
import { rovingItem, useRoving } from "../../widgets/useRoving";
import { useSelected } from "../../widgets/useStore";
import { ActionButton } from "./ActionButton";
import { VIEWS, viewOf } from "./views";

/** The tab header of the work pane, with the open view's commands (the board's "一键生成本集分镜图"). */
export function ViewTabs({ store }: ViewProps) {
  const current = useSelected(store, (s) => s.currentView);
  // The tabs are one Tab stop; arrow keys move along them, Enter opens the view.
  const open = VIEWS.findIndex((view) => view.id === current);
  const roving = useRoving("views", VIEWS.length, open);
  return (
    <div className="wh">
      {VIEWS.map((view, position) => {
        const tab = viewAction(view.id, view.tab);
        return (
          <div
            key={view.id}
            className={position === open ? "tab on" : "tab"}
            {...rovingItem(roving.keys, position, position === roving.stop, () =>
              tab.perform(store),
            )}
            aria-current={position === open ? "page" : undefined}
          >
            <span className="ic" aria-hidden="true">
              <TabIcon name={view.id} />
            </span>{" "}
            {tab.label}
          </div>
        );
      })}
      <div className="sp" />
      {viewOf(current).tabActions?.map((action) => (
        <ActionButton key={action.id} action={action} store={store} />
      ))}
    </div>
  );
}
