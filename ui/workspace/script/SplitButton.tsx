import type { CSSProperties } from "react";
import type { WorkspaceStore } from "../model/store";
import { useSelected } from "../../widgets/useStore";
import { splitIntoShots } from "./screenplay";

/** "切分成分镜 →", in the script bar and in the inspector; disabled while the split runs. */
export function SplitButton(props: {
  store: WorkspaceStore;
  className: string;
  style?: CSSProperties;
}) {
  const splitting = useSelected(props.store, (s) => s.splitting);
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
