import { useEffect, useRef, type MouseEvent } from "react";
import { PALETTE_ACTIONS, shotAction, type WorkspaceAction } from "../model/actions";
import { currentShots } from "../model/selectors";
import type { ViewProps } from "../model/store";
import { paletteShots } from "./paletteSearch";

/** The search-and-command overlay opened from the top bar's search box. */
export function CommandPalette({ store, state }: ViewProps) {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);
  const close = () => store.setPalette(false);
  const onBackdrop = (e: MouseEvent) => {
    if (e.target === e.currentTarget) close();
  };
  const run = (action: WorkspaceAction) => () => {
    close();
    action.perform(store);
  };
  const results = paletteShots(currentShots(state), state.paletteQuery);
  return (
    <div className="cmdk-bg show" onClick={onBackdrop}>
      <div className="cmdk">
        <div className="si">
          <span>🔍</span>
          <input
            ref={input}
            value={state.paletteQuery}
            placeholder="搜索分镜 / 人物,或输入命令…"
            onChange={(e) => store.setPaletteQuery(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Escape") close();
            }}
          />
          <span className="esc">ESC</span>
        </div>
        <div className="res">
          <div className="grp">快捷操作</div>
          {PALETTE_ACTIONS.filter((action) => action.enabled(state)).map((action) => (
            <Item key={action.id} action={action} onClick={run(action)} />
          ))}
          {state.paletteQuery !== "" && (
            <>
              <div className="grp">分镜</div>
              {results.map(({ position, label }) => {
                const action = shotAction(position, label);
                return <Item key={action.id} action={action} onClick={run(action)} />;
              })}
            </>
          )}
        </div>
      </div>
    </div>
  );
}

function Item({ action, onClick }: { action: WorkspaceAction; onClick: () => void }) {
  return (
    <div className="ci" onClick={onClick}>
      <span className="cic">{action.icon}</span>
      <span>{action.label}</span>
    </div>
  );
}
