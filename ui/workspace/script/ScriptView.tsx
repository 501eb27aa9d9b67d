import { useMemo } from "react";
import { renderScriptDoc } from "../../text/render";
import { episodeHeading } from "../model/selectors";
import type { WorkspaceState } from "../model/state";
import type { WorkspaceStore } from "../model/store";
import { editScript, generateScript, saveScriptOnBlur, toggleScriptEditing } from "./screenplay";
import { screenplayLineCount } from "./screenplayStats";
import { SplitButton } from "./SplitButton";

interface Props {
  store: WorkspaceStore;
  state: WorkspaceState;
}

/** The "script" view: no screenplay yet, the rendered screenplay, or the raw-text editor. */
export function ScriptView({ store, state }: Props) {
  const { scriptText, scriptEditing, scriptGenerating } = state;
  const hasScript = scriptText !== "";
  return (
    <div className="swrap">
      <div className="script-bar">
        <span className="sb-title">{episodeHeading(state)} · 剧本</span>
        <span className="sb-sub">
          {hasScript ? `${screenplayLineCount(scriptText)} 行` : "未生成"}
        </span>
        <div className="sp" />
        {hasScript && (
          <button className="tbtn" onClick={() => toggleScriptEditing(store)}>
            {scriptEditing ? "预览" : "编辑原文"}
          </button>
        )}
        <button
          className={hasScript ? "tbtn" : "b pri"}
          disabled={scriptGenerating}
          onClick={() => void generateScript(store)}
        >
          {generateLabel(hasScript, scriptGenerating)}
        </button>
        {hasScript && <SplitButton store={store} state={state} className="tbtn go" />}
      </div>
      {!hasScript ? (
        <div className="empty-hint" style={{ padding: 50 }}>
          {scriptGenerating
            ? "AI 正在根据世界观和本集大纲撰写完整剧本…"
            : "本集还没有剧本。点上方「AI 生成本集剧本」,AI 会写出场次、对白、旁白、动作的完整剧本。"}
        </div>
      ) : scriptEditing ? (
        <textarea
          className="script-editor"
          aria-label={`${episodeHeading(state)} · 剧本原文`}
          value={scriptText}
          onChange={(e) => editScript(store, e.target.value)}
          onBlur={() => void saveScriptOnBlur(store)}
        />
      ) : (
        <RenderedScript text={scriptText} />
      )}
    </div>
  );
}

/** The generate button's label: a first screenplay or a rewrite, idle or working. */
function generateLabel(hasScript: boolean, generating: boolean): string {
  if (hasScript) return generating ? "重写中…" : "重新生成";
  return generating ? "AI 写剧本中…" : "✨ AI 生成本集剧本";
}

function RenderedScript({ text }: { text: string }) {
  const rows = useMemo(() => renderScriptDoc(text), [text]);
  return <div className="script-doc">{rows}</div>;
}
