import { useMemo } from "react";
import { renderScriptDoc } from "../../text/render";
import { idKey } from "../model/records";
import {
  currentEpisode,
  currentPreviousScript,
  currentScriptNote,
  episodeHeading,
} from "../model/selectors";
import type { ViewProps } from "../model/store";
import { useSelected } from "../../widgets/useStore";
import {
  discardDraft,
  editScript,
  generateScript,
  loadScript,
  missingScriptFace,
  restorePreviousScript,
  saveScriptOnBlur,
  toggleScriptEditing,
} from "./screenplay";
import { previousScriptText, unsavedNoteText } from "./scriptNotes";
import { screenplayLineCount } from "./screenplayStats";
import { SplitButton } from "./SplitButton";
import { useEditorCaret } from "./editorCaret";

/** The "script" view: no screenplay yet, the rendered screenplay, or the raw-text editor. */
export function ScriptView({ store }: ViewProps) {
  const scriptText = useSelected(store, (s) => s.scriptText);
  const scriptEditing = useSelected(store, (s) => s.scriptEditing);
  const scriptGenerating = useSelected(store, (s) => s.scriptGenerating);
  const heading = useSelected(store, episodeHeading);
  const missingFace = useSelected(store, missingScriptFace);
  const episodeKey = useSelected(store, (s) => {
    const episode = currentEpisode(s);
    return episode ? idKey(episode.id) : "";
  });
  const caret = useEditorCaret(episodeKey);
  const hasScript = scriptText !== "";
  // Neither the paid generate button nor "未生成" while the text is loading or failed to.
  const generateShown = hasScript || missingFace === "none";
  return (
    <div className="swrap">
      <div className="script-bar">
        <span className="sb-title">{heading} · 剧本</span>
        <span className="sb-sub">
          {hasScript ? `${screenplayLineCount(scriptText)} 行` : generateShown ? "未生成" : ""}
        </span>
        <div className="sp" />
        {hasScript && (
          <button
            className="tbtn"
            onClick={() => {
              // 编辑原文 is for typing: the editor it opens takes the caret.
              if (!scriptEditing) caret.focusOnOpen();
              toggleScriptEditing(store);
            }}
          >
            {scriptEditing ? "预览" : "编辑原文"}
          </button>
        )}
        {generateShown && (
          <button
            className={hasScript ? "tbtn" : "b pri"}
            disabled={scriptGenerating}
            onClick={() => void generateScript(store)}
          >
            {generateLabel(hasScript, scriptGenerating)}
          </button>
        )}
        {hasScript && <SplitButton store={store} className="tbtn go" />}
      </div>
      <UnsavedNote store={store} />
      <PreviousVersion store={store} />
      {!hasScript ? (
        <MissingScript store={store} face={missingFace} generating={scriptGenerating} />
      ) : scriptEditing ? (
        <textarea
          className="script-editor"
          aria-label={`${heading} · 剧本原文`}
          ref={caret.editorRef}
          value={scriptText}
          onChange={(e) => editScript(store, e.target.value)}
          onBlur={(e) => {
            caret.remember(e.currentTarget);
            void saveScriptOnBlur(store, e.currentTarget.value);
          }}
        />
      ) : (
        <RenderedScript text={scriptText} />
      )}
    </div>
  );
}

/** Text the service does not hold yet: since when, why, and a way to throw it away. */
function UnsavedNote({ store }: ViewProps) {
  const note = useSelected(store, currentScriptNote);
  const text = note ? unsavedNoteText(note) : undefined;
  if (!note || text === undefined) return null;
  const failed = note.failed || note.unwritten === true;
  return (
    <div className={failed ? "script-note failed" : "script-note"} role="status">
      <span className="sn-text">{text}</span>
      <button className="tbtn" onClick={() => discardDraft(store)}>
        丢弃草稿
      </button>
    </div>
  );
}

/** The text a service answer replaced, kept on disk: from when, and a way back until the next edit. */
function PreviousVersion({ store }: ViewProps) {
  const previous = useSelected(store, currentPreviousScript);
  if (!previous) return null;
  return (
    <div className="script-note previous" role="status">
      <span className="sn-text">{previousScriptText(previous)}</span>
      <button className="tbtn" onClick={() => restorePreviousScript(store)}>
        恢复之前的版本
      </button>
    </div>
  );
}

/** No text to show: none written yet, still loading, or the fetch failed. */
function MissingScript({
  store,
  face,
  generating,
}: ViewProps & { face: ReturnType<typeof missingScriptFace>; generating: boolean }) {
  if (face === "failed") {
    return (
      <div className="empty-hint script-failed" style={{ padding: 50 }}>
        <p>本集剧本没能从服务端载入,请检查网络后重试。</p>
        <button className="tbtn" onClick={() => void loadScript(store)}>
          重试
        </button>
      </div>
    );
  }
  return (
    <div className="empty-hint" style={{ padding: 50 }}>
      {face === "loading"
        ? "正在载入本集剧本…"
        : generating
          ? "AI 正在根据世界观和本集大纲撰写完整剧本…"
          : "本集还没有剧本。点上方「AI 生成本集剧本」,AI 会写出场次、对白、旁白、动作的完整剧本。"}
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
