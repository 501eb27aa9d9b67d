import { useEffect, useRef, useState } from "react";
import type { Id, ShellKeeping } from "../../core/api";
import "../../styles/workspace.css";
import { useSelected } from "../../widgets/useStore";
import { AddEpisodeDialog } from "../episodes/AddEpisodeDialog";
import { EpisodeTree } from "../episodes/EpisodeTree";
import { idKey } from "../model/records";
import type { WorkspaceApi } from "../model/store";
import { CommandPalette } from "./CommandPalette";
import { TaskDock } from "./TaskDock";
import { TopBar } from "./TopBar";
import { ViewTabs } from "./ViewTabs";
import { viewOf } from "./views";
import { createWorkspaceStore, shellDrafts } from "./wiring";

export interface DramaWorkspaceProps {
  id: Id;
  /** The service client; tests hand in a scripted one. */
  api: WorkspaceApi;
  /** The shell's drafts and its wait before quitting; none outside the shell's page. */
  keeping?: ShellKeeping;
  /** Whose drafts of unsaved screenplay text these are. */
  draftOwner?: string;
  balance: number;
  onBalance: (balance: number) => void;
  onBack: () => void;
}

/** The screen of one drama; each drama opened gets a fresh workspace. */
export function DramaWorkspace(props: DramaWorkspaceProps) {
  return <Workspace key={idKey(props.id)} {...props} />;
}

function Workspace(props: DramaWorkspaceProps) {
  const { id, api, keeping, draftOwner, balance, onBalance, onBack } = props;
  // The store outlives re-renders; the root's callbacks may change identity.
  const callbacks = useRef({ onBalance, onBack, draftOwner });
  useEffect(() => {
    callbacks.current = { onBalance, onBack, draftOwner };
  });
  const [store] = useState(() =>
    createWorkspaceStore({
      id,
      api,
      onBalance: (value) => callbacks.current.onBalance(value),
      onBack: () => callbacks.current.onBack(),
      drafts:
        keeping && shellDrafts(keeping.drafts, id, () => callbacks.current.draftOwner ?? "default"),
      beforeQuit: keeping?.onBeforeQuit,
    }),
  );
  useEffect(() => store.mount(), [store]);
  // The frame reads only what it lays out; each part reads its own pieces, so a change
  // (a poll's new image, a keystroke) redraws the parts that show it, not the frame.
  const loading = useSelected(store, (s) => s.loading);
  const found = useSelected(store, (s) => s.dramaRecord !== null);
  const view = viewOf(useSelected(store, (s) => s.currentView));
  const paletteOpen = useSelected(store, (s) => s.paletteOpen);
  const addDialogOpen = useSelected(store, (s) => s.addDialogOpen);

  if (loading) {
    return (
      <div className="wb-root">
        <div className="center" style={{ height: "70vh" }}>
          加载中…
        </div>
      </div>
    );
  }
  if (!found) {
    return (
      <div className="wb-root">
        <div style={{ padding: 30 }}>
          <button className="back" onClick={() => store.back()}>
            ← 返回
          </button>
          <div className="center">剧不存在</div>
        </div>
      </div>
    );
  }
  return (
    <div className="wb-root">
      <TopBar store={store} balance={balance} />
      <div className="shell">
        <aside className="pane nav" aria-label="分集与分镜">
          <EpisodeTree store={store} />
        </aside>
        <main className="work">
          <ViewTabs store={store} />
          {/* A pane of its own per view, so that each view opens at its top. */}
          {/* Focusable, so that the keyboard scrolls a view with nothing to focus in it. */}
          <div className="wbody" key={view.id} tabIndex={0} role="region" aria-label={view.tab}>
            <view.Body store={store} />
          </div>
        </main>
        <aside className="pane insp" aria-label="详情">
          <view.Inspector store={store} />
        </aside>
      </div>
      <TaskDock store={store} />
      {paletteOpen && <CommandPalette store={store} />}
      {addDialogOpen && <AddEpisodeDialog store={store} />}
    </div>
  );
}
