import { useEffect, useRef, useState, type ReactNode } from "react";
import { auth, drama, type Id } from "../core/api";
import { TabIcon } from "../styles/icons";
import "../styles/workspace.css";
import { AddEpisodeDialog } from "./AddEpisodeDialog";
import { CharacterInspector } from "./CharacterInspector";
import { extractCharacters, inspectedCharacter, loadCharacters, startPortrait } from "./characters";
import { CommandPalette } from "./CommandPalette";
import { EpisodeTree } from "./EpisodeTree";
import { PeopleView } from "./PeopleView";
import { ProjectSummaryInspector } from "./ProjectSummaryInspector";
import { idKey, shotKey, type DramaRecord } from "./records";
import { ScriptInspector } from "./ScriptInspector";
import { ScriptView } from "./ScriptView";
import { currentShots, episodeHeading, selectedShot } from "./selectors";
import { ShotInspector } from "./ShotInspector";
import { startAllImages, startShotImage } from "./shotImages";
import { WorkspaceStore, type View, type WorkspaceState } from "./store";
import { StoryboardView } from "./StoryboardView";
import { TaskDock } from "./TaskDock";
import { useWorkspace } from "./useWorkspace";
import { VideoSegmentsView } from "./VideoSegmentsView";
import { WorldView } from "./WorldView";

export interface DramaWorkspaceProps {
  id: Id;
  balance: number;
  onBalance: (balance: number) => void;
  onBack: () => void;
}

/** The screen of one drama; each drama opened gets a fresh workspace. */
export function DramaWorkspace(props: DramaWorkspaceProps) {
  return <Workspace key={idKey(props.id)} {...props} />;
}

function Workspace({ id, balance, onBalance, onBack }: DramaWorkspaceProps) {
  // The store outlives re-renders; the root's callbacks may change identity.
  const callbacks = useRef({ onBalance, onBack });
  useEffect(() => {
    callbacks.current = { onBalance, onBack };
  });
  const [store] = useState(
    () =>
      new WorkspaceStore({
        id,
        api: { drama, auth },
        onBalance: (value) => callbacks.current.onBalance(value),
        onBack: () => callbacks.current.onBack(),
        features: { loadCharacters, startAllImages },
      }),
  );
  useEffect(() => store.mount(), [store]);
  const state = useWorkspace(store);

  if (state.loading) {
    return (
      <div className="wb-root">
        <div className="center" style={{ height: "70vh" }}>
          加载中…
        </div>
      </div>
    );
  }
  const record = state.dramaRecord;
  if (!record) {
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
      <TopBar store={store} state={state} record={record} balance={balance} />
      <div className="shell">
        <aside className="pane nav">
          <EpisodeTree store={store} state={state} />
        </aside>
        <main className="work">
          <Tabs store={store} state={state} />
          <div className="wbody">{viewBody(store, state, record)}</div>
        </main>
        <aside className="pane insp">{inspector(store, state, record)}</aside>
      </div>
      <TaskDock store={store} state={state} />
      {state.paletteOpen && <CommandPalette store={store} state={state} />}
      {state.addDialogOpen && <AddEpisodeDialog store={store} state={state} />}
    </div>
  );
}

interface FrameProps {
  store: WorkspaceStore;
  state: WorkspaceState;
}

function TopBar({
  store,
  state,
  record,
  balance,
}: FrameProps & { record: DramaRecord; balance: number }) {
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
      <div className="kbar" onClick={() => store.setPalette(true)}>
        <span>🔍</span>
        <span>搜索…</span>
        <span className="sp" />
        <span className="kbd">⌘K</span>
      </div>
      <div className="cost">
        余额 <b>¥{balance.toFixed(2)}</b>
      </div>
      <button
        className="b pri"
        onClick={() => {
          store.setView("board");
          store.startAllImages();
        }}
      >
        ✨ 一键出图
      </button>
    </div>
  );
}

const TABS: [View, string][] = [
  ["world", "世界观"],
  ["script", "剧本"],
  ["board", "分镜板"],
  ["people", "人物"],
  ["video", "视频片段"],
];

function Tabs({ store, state }: FrameProps) {
  return (
    <div className="wh">
      {TABS.map(([view, label]) => (
        <div
          key={view}
          className={view === state.currentView ? "tab on" : "tab"}
          onClick={() => store.clickTab(view)}
        >
          <span className="ic">
            <TabIcon name={view} />
          </span>{" "}
          {label}
        </div>
      ))}
      <div className="sp" />
      {state.currentView === "board" && (
        <button className="b pri" onClick={() => store.startAllImages()}>
          ✨ 一键生成本集分镜图
        </button>
      )}
    </div>
  );
}

function viewBody(store: WorkspaceStore, state: WorkspaceState, record: DramaRecord): ReactNode {
  switch (state.currentView) {
    case "video":
      return (
        <VideoSegmentsView
          shots={currentShots(state)}
          shotImages={state.shotImages}
          alert={(message) => store.alert(message)}
        />
      );
    case "world":
      return <WorldView drama={record} />;
    case "script":
      return <ScriptView store={store} state={state} />;
    case "board":
      return (
        <StoryboardView
          shots={currentShots(state)}
          shotImages={state.shotImages}
          selectedShotIndex={state.selectedShotIndex}
          onSelectShot={(position) => store.selectShot(position)}
        />
      );
    case "people":
      return (
        <PeopleView
          characters={state.characterList}
          portraits={state.portraits}
          selectedCharacterId={state.selectedCharacterId}
          extracting={state.extracting}
          onSelect={(characterId) => store.selectCharacter(characterId)}
          onExtract={() => void extractCharacters(store)}
          onPortrait={(characterId) => void startPortrait(store, characterId)}
        />
      );
  }
}

function inspector(store: WorkspaceStore, state: WorkspaceState, record: DramaRecord): ReactNode {
  switch (state.currentView) {
    case "board":
    case "video": {
      const shot = selectedShot(state);
      return (
        <ShotInspector
          shot={shot}
          state={shot ? state.shotImages[idKey(shotKey(shot))] : undefined}
          onGenerate={(target) => void startShotImage(store, target)}
        />
      );
    }
    case "world":
      return (
        <ProjectSummaryInspector
          drama={record}
          characters={state.characterList}
          portraits={state.portraits}
          onOpenCharacter={(characterId) => {
            store.selectCharacter(characterId);
            store.setView("people");
          }}
        />
      );
    case "script":
      return <ScriptInspector store={store} state={state} />;
    case "people": {
      const character = inspectedCharacter(state);
      return (
        <CharacterInspector
          character={character}
          state={character ? state.portraits[idKey(character.id)] : undefined}
          onPortrait={(characterId) => void startPortrait(store, characterId)}
        />
      );
    }
    default:
      return <div className="empty-hint">—</div>;
  }
}
