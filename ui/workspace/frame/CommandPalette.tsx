import type { KeyboardEvent, MouseEvent } from "react";
import { runnablePaletteActions, shotAction, type WorkspaceAction } from "../model/actions";
import { currentShots } from "../model/selectors";
import type { ViewProps } from "../model/store";
import { rovingItem, useRoving } from "../../widgets/useRoving";
import { useModalDialog } from "../../widgets/useModalDialog";
import { useSelected } from "../../widgets/useStore";
import { paletteShots } from "./paletteSearch";

/** The search-and-command overlay opened from the top bar's search box. */
export function CommandPalette({ store }: ViewProps) {
  const query = useSelected(store, (s) => s.paletteQuery);
  const shots = useSelected(store, currentShots);
  const commands = useSelected(store, runnablePaletteActions);
  const close = () => store.setPalette(false);
  // The field takes focus on opening, as it always did; Escape closes.
  const { dialogProps } = useModalDialog({ onCancel: close, fieldFocus: "always" });
  const onBackdrop = (e: MouseEvent) => {
    if (e.target === e.currentTarget) close();
  };
  const run = (action: WorkspaceAction) => () => {
    close();
    action.perform(store);
  };
  const results = paletteShots(shots, query);
  const items = [...commands, ...results.map(({ position, label }) => shotAction(position, label))];
  // The results are one Tab stop; arrow keys move along them (also down from the field).
  const roving = useRoving("palette", items.length);
  const toResults = (e: KeyboardEvent) => {
    if (e.key !== "ArrowDown") return;
    e.preventDefault();
    document.querySelector<HTMLElement>('[data-rove="palette"]')?.focus();
  };
  const item = (action: WorkspaceAction, position: number) => (
    <div
      key={action.id}
      className="ci"
      {...rovingItem(roving.keys, position, position === roving.stop, run(action))}
      // Named whole: the window's accessibility tree drops the item's spans (flex items).
      aria-label={action.label}
    >
      <span className="cic" aria-hidden="true">
        {action.icon}
      </span>
      <span>{action.label}</span>
    </div>
  );
  return (
    <div className="cmdk-bg show" onClick={onBackdrop}>
      <div className="cmdk" {...dialogProps} aria-labelledby={undefined} aria-label="搜索与命令">
        <div className="si">
          <span aria-hidden="true">🔍</span>
          <input
            value={query}
            placeholder="搜索分镜 / 人物,或输入命令…"
            aria-label="搜索分镜 / 人物,或输入命令"
            onChange={(e) => store.setPaletteQuery(e.target.value)}
            onKeyDown={toResults}
          />
          <span className="esc" aria-hidden="true">
            ESC
          </span>
        </div>
        <div className="res">
          <div className="grp">快捷操作</div>
          {commands.map((action, position) => item(action, position))}
          {query !== "" && (
            <>
              <div className="grp">分镜</div>
              {items.slice(commands.length).map((action, i) => item(action, commands.length + i))}
            </>
          )}
        </div>
      </div>
    </div>
  );
}
