import { episodesOf } from "../model/selectors";
import type { ViewProps } from "../model/store";
import { pressable } from "../../widgets/pressable";
import { useModalDialog } from "../../widgets/useModalDialog";
import { useSelected } from "../../widgets/useStore";
import { closeAddDialog, setSynopsis, submitEpisode, suggestSynopsis } from "./addEpisode";

/** A new episode from a one-sentence synopsis, which the service can propose. */
export function AddEpisodeDialog({ store }: ViewProps) {
  const addingEpisode = useSelected(store, (s) => s.addingEpisode);
  const suggesting = useSelected(store, (s) => s.suggesting);
  const synopsis = useSelected(store, (s) => s.synopsisText);
  const episodeCount = useSelected(store, (s) => episodesOf(s).length);
  // The text area takes focus on opening, whether opened by mouse or key, as it always did.
  const { titleId, dialogProps } = useModalDialog({
    onCancel: () => closeAddDialog(store),
    busy: addingEpisode,
    fieldFocus: "always",
  });
  const suggest = () => {
    if (!suggesting) void suggestSynopsis(store);
  };
  return (
    <div
      className="modal-bg"
      onClick={(e) => {
        if (e.target === e.currentTarget) closeAddDialog(store);
      }}
    >
      <div className="modal" {...dialogProps}>
        <h2 id={titleId}>✨ 加第 {episodeCount + 1} 集</h2>
        <div className="fld">
          <label style={{ display: "flex", alignItems: "center" }}>
            这一集剧情(一句话)
            <span style={{ flex: 1 }} />
            <span
              style={{
                fontSize: 11,
                color: "var(--ac2)",
                cursor: suggesting ? "default" : "pointer",
                textTransform: "none",
              }}
              {...pressable(suggest)}
              aria-disabled={suggesting}
            >
              {suggesting ? "AI 续写中…" : "🤖 让 AI 帮我想"}
            </span>
          </label>
          <textarea
            className="ta"
            aria-label="这一集剧情(一句话)"
            value={synopsis}
            placeholder="自己写一句,或点右上「让 AI 帮我想」根据上一集续写"
            onChange={(e) => setSynopsis(store, e.target.value)}
          />
        </div>
        {addingEpisode && (
          <div style={{ color: "var(--ac2)", fontSize: 12, marginBottom: 12 }}>
            ⏳ AI 正在基于世界观生成本集分镜,约 30 秒…
          </div>
        )}
        <div className="modal-foot">
          <button
            className="btn-ghost"
            disabled={addingEpisode}
            onClick={() => closeAddDialog(store)}
          >
            取消
          </button>
          <button
            className="b pri"
            style={{ borderRadius: 9, padding: "10px 18px" }}
            disabled={addingEpisode}
            onClick={() => void submitEpisode(store)}
          >
            {addingEpisode ? "生成中…" : "AI 生成本集"}
          </button>
        </div>
      </div>
    </div>
  );
}
