import { useEffect, useRef, type MouseEvent } from "react";
import * as actions from "../model/actions";
import { currentShots } from "../model/selectors";
import type { WorkspaceState } from "../model/state";
import type { WorkspaceStore } from "../model/store";
import { paletteShots } from "./paletteSearch";

/** The search-and-command overlay opened from the top bar's search box. */
export function CommandPalette({ store, state }: { store: WorkspaceStore; state: WorkspaceState }) {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);
  const close = () => actions.closePalette(store);
  const onBackdrop = (e: MouseEvent) => {
    if (e.target === e.currentTarget) close();
  };
  const run = (action: () => void) => () => {
    close();
    action();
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
          <Item
            icon="✨"
            label="一键生成本集分镜图"
            onClick={run(() => actions.generateAllImages(store))}
          />
          <Item icon="👥" label="人物库" onClick={run(() => actions.clickTab(store, "people"))} />
          <Item icon="📖" label="世界观 Bible" onClick={run(() => actions.openBible(store))} />
          {state.paletteQuery !== "" && (
            <>
              <div className="grp">分镜</div>
              {results.map(({ position, label }) => (
                <Item
                  key={position}
                  icon="🎬"
                  label={label}
                  onClick={run(() => actions.openShot(store, position))}
                />
              ))}
            </>
          )}
        </div>
      </div>
    </div>
  );
}

function Item({ icon, label, onClick }: { icon: string; label: string; onClick: () => void }) {
  return (
    <div className="ci" onClick={onClick}>
      <span className="cic">{icon}</span>
      <span>{label}</span>
    </div>
  );
}
