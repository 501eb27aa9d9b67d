import { formatYuan } from "../../core/session";
import { ACTIONS } from "../model/actions";
import type { DramaRecord } from "../model/records";
import { episodeHeading } from "../model/selectors";
import type { WorkspaceState } from "../model/state";
import type { WorkspaceStore } from "../model/store";
import { ActionButton } from "./ActionButton";

export interface TopBarProps {
  store: WorkspaceStore;
  state: WorkspaceState;
  record: DramaRecord;
  balance: number;
}

/** The workspace's top bar: the way back, the crumb, the palette's search box, the balance and "一键出图". */
export function TopBar({ store, state, record, balance }: TopBarProps) {
  return (
    <div className="top">
      <div className="brand" onClick={() => store.back()}>
        <span className="m">🎬</span> 短剧工作台
      </div>
      <div className="crumb">
        <b onClick={() => store.back()}>{record.title}</b>
        <span className="sep">/</span>
        <span className="ep">{episodeHeading(state)}</span>
      </div>
      <div className="sp" />
      <div className="kbar" onClick={() => ACTIONS.openPalette.perform(store)}>
        <span>{ACTIONS.openPalette.icon}</span>
        <span>{ACTIONS.openPalette.label}</span>
        <span className="sp" />
        <span className="kbd">⌘K</span>
      </div>
      <div className="cost">
        余额 <b>{formatYuan(balance)}</b>
      </div>
      <ActionButton action={ACTIONS.generateAllImages} short store={store} state={state} />
    </div>
  );
}
