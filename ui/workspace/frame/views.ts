// The workspace's views, one row each: the tab, the work pane's body, the
// inspector beside it, and the commands the tab bar offers while it is open.
// A new view is its folder's components and one row here.

import type { ComponentType } from "react";
import { ACTIONS, type WorkspaceAction } from "../model/actions";
import type { View } from "../model/state";
import type { ViewProps } from "../model/store";
import { CharacterInspector } from "../people/CharacterInspector";
import { PeopleView } from "../people/PeopleView";
import { ScriptInspector } from "../script/ScriptInspector";
import { ScriptView } from "../script/ScriptView";
import { ShotInspector } from "../storyboard/ShotInspector";
import { StoryboardView } from "../storyboard/StoryboardView";
import { VideoSegmentsView } from "../video/VideoSegmentsView";
import { ProjectSummaryInspector } from "../world/ProjectSummaryInspector";
import { WorldView } from "../world/WorldView";

export interface WorkspaceView {
  id: View;
  tab: string;
  Body: ComponentType<ViewProps>;
  Inspector: ComponentType<ViewProps>;
  tabActions?: readonly WorkspaceAction[];
}

export const VIEWS: readonly WorkspaceView[] = [
  { id: "world", tab: "世界观", Body: WorldView, Inspector: ProjectSummaryInspector },
  { id: "script", tab: "剧本", Body: ScriptView, Inspector: ScriptInspector },
  {
    id: "board",
    tab: "分镜板",
    Body: StoryboardView,
    Inspector: ShotInspector,
    tabActions: [ACTIONS.generateAllImages],
  },
  { id: "people", tab: "人物", Body: PeopleView, Inspector: CharacterInspector },
  { id: "video", tab: "视频片段", Body: VideoSegmentsView, Inspector: ShotInspector },
];

export function viewOf(id: View): WorkspaceView {
  return VIEWS.find((view) => view.id === id) ?? VIEWS[0];
}
