import { formatYuan } from "../../core/session";
import { ACTIONS } from "../model/actions";
import { episodeHeading } from "../model/selectors";
import type { WorkspaceStore } from "../model/store";
import { pressable } from "../../widgets/pressable";
import { useSelected } from "../../widgets/useStore";
import { ActionButton } from "./ActionButton";

export interface TopBarProps {
  store: WorkspaceStore;
  balance: number;
}

/** The workspace's top bar: the way back, the crumb, the palette's search box, the balance and "一键出图". */
export function TopBar({ store, balance }: TopBarProps) {
  const title = useSelected(store, (s) => s.dramaRecord?.title);
  const heading = useSelected(store, episodeHeading);
  return (
    <header className="top">
      <div className="brand" {...pressable(() => store.back())}>
        <span className="m" aria-hidden="true">
          🎬
        </span>{" "}
        短剧工作台
      </div>
      <div className="crumb">
        <b {...pressable(() => store.back())}>{title}</b>
        <span className="sep">/</span>
        <span className="ep">{heading}</span>
      </div>
      <div className="sp" />
      {/* Enter on the focused box is its click; no key opens the palette from elsewhere. */}
      <div
        className="kbar"
        {...pressable(() => ACTIONS.openPalette.perform(store))}
        // Named whole, with the hint it shows: the window's accessibility tree drops the box's
        // spans (flex items).
        aria-label={`${ACTIONS.openPalette.label} ⌘K`}
      >
        <span aria-hidden="true">{ACTIONS.openPalette.icon}</span>
        <span>{ACTIONS.openPalette.label}</span>
        <span className="sp" />
        <span className="kbd">⌘K</span>
      </div>
      <div className="cost" role="status">
        余额 <b>{formatYuan(balance)}</b>
      </div>
      <ActionButton action={ACTIONS.generateAllImages} short store={store} />
    </header>
  );
}
