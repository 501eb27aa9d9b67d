import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import type { Id } from "../../core/api";
import "../../styles/workspace.css";
import { useStore } from "../../widgets/useStore";
import { AddEpisodeDialog } from "../episodes/AddEpisodeDialog";
import { EpisodeTree } from "../episodes/EpisodeTree";
import { startPortrait, startShotImage } from "../images/imageJobs";
import * as actions from "../model/actions";
import { idKey, shotKey, type DramaRecord } from "../model/records";
import { currentShots, selectedShot } from "../model/selectors";
import type { WorkspaceState } from "../model/state";
import type { WorkspaceApi, WorkspaceStore } from "../model/store";
import { CharacterInspector } from "../people/CharacterInspector";
import { extractCharacters, inspectedCharacter } from "../people/characters";
import { PeopleView } from "../people/PeopleView";
import { ScriptInspector } from "../script/ScriptInspector";
import { ScriptView } from "../script/ScriptView";
import { ShotInspector } from "../storyboard/ShotInspector";
import { StoryboardView } from "../storyboard/StoryboardView";
import { VideoSegmentsView } from "../video/VideoSegmentsView";
import { ProjectSummaryInspector } from "../world/ProjectSummaryInspector";
import { WorldView } from "../world/WorldView";
import { CommandPalette } from "./CommandPalette";
import { TaskDock } from "./TaskDock";
import { TopBar } from "./TopBar";
import { ViewTabs } from "./ViewTabs";
import { createWorkspaceStore } from "./wiring";

export interface DramaWorkspaceProps {
  id: Id;
  /** The service client; tests hand in a scripted one. */
  api: WorkspaceApi;
  balance: number;
  onBalance: (balance: number) => void;
  onBack: () => void;
}

/** The screen of one drama; each drama opened gets a fresh workspace. */
export function DramaWorkspace(props: DramaWorkspaceProps) {
  return <Workspace key={idKey(props.id)} {...props} />;
}

function Workspace({ id, api, balance, onBalance, onBack }: DramaWorkspaceProps) {
  // The store outlives re-renders; the root's callbacks may change identity.
  const callbacks = useRef({ onBalance, onBack });
  useEffect(() => {
    callbacks.current = { onBalance, onBack };
  });
  const [store] = useState(() =>
    createWorkspaceStore({
      id,
      api,
      onBalance: (value) => callbacks.current.onBalance(value),
      onBack: () => callbacks.current.onBack(),
    }),
  );
  useEffect(() => store.mount(), [store]);
  const state = useStore(store);
  // Stable, so that a memoised card keeps its props across store changes.
  const selectShot = useCallback((position: number) => store.selectShot(position), [store]);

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
          <ViewTabs store={store} state={state} />
          {/* A pane of its own per view, so that each view opens at its top. */}
          <div className="wbody" key={state.currentView}>
            {viewBody(store, state, record, selectShot)}
          </div>
        </main>
        <aside className="pane insp">{inspector(store, state, record)}</aside>
      </div>
      <TaskDock store={store} state={state} />
      {state.paletteOpen && <CommandPalette store={store} state={state} />}
      {state.addDialogOpen && <AddEpisodeDialog store={store} state={state} />}
    </div>
  );
}

function viewBody(
  store: WorkspaceStore,
  state: WorkspaceState,
  record: DramaRecord,
  selectShot: (position: number) => void,
): ReactNode {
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
          onSelectShot={selectShot}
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
          onOpenCharacter={(characterId) => actions.openCharacter(store, characterId)}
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
