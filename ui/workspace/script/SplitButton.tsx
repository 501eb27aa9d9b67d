import type { CSSProperties } from "react";
import type { WorkspaceState } from "../model/state";
import type { WorkspaceStore } from "../model/store";
import { splitIntoShots } from "./screenplay";

/** "切分成分镜 →", in the script bar and in the inspector; disabled while the split runs. */
export function SplitButton(props: {
  store: WorkspaceStore;
  state: WorkspaceState;
  className: string;
  style?: CSSProperties;
}) {
  const { splitting } = props.state;
  return (
    <button
      className={props.className}
      style={props.style}
      disabled={splitting}
      onClick={() => void splitIntoShots(props.store)}
    >
      {splitting ? "切分镜中…" : "切分成分镜 →"}
    </button>
  );
}
