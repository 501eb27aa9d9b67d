import { useId, useState, type CSSProperties, type MouseEvent } from "react";
import type { ApiClient, Id } from "../core/api";
import {
  emptyFields,
  filterEpisodeCount,
  filterMinutes,
  progressLine,
  submitNewDrama,
  validate,
  type NewDramaFields,
} from "./newDrama";
import { useModalDialog } from "../widgets/useModalDialog";

// The single-line inputs share one look, which wins over the dialog's `fld` input rule.
const INPUT_STYLE: CSSProperties = {
  width: "100%",
  background: "var(--s2)",
  border: "1px solid var(--line2)",
  borderRadius: 9,
  color: "var(--txt)",
  padding: "11px 13px",
  fontSize: 14,
  outline: "none",
};
const HALF: CSSProperties = { flex: 1 };
const HINT_STYLE: CSSProperties = {
  fontSize: 11,
  color: "var(--txt4)",
  marginTop: -6,
  marginBottom: 10,
};
const PROGRESS_STYLE: CSSProperties = { fontSize: 12.5, color: "var(--ac2)", marginTop: 8 };
const SUBMIT_STYLE: CSSProperties = { width: "auto", marginTop: 0 };

export interface NewDramaDialogProps {
  /** The service client; tests hand in a scripted one. */
  api: ApiClient;
  onClose: () => void;
  onCreated: (id: Id) => void;
}

export function NewDramaDialog({ api, onClose, onCreated }: NewDramaDialogProps) {
  const [fields, setFields] = useState<NewDramaFields>(emptyFields);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const id = useId();

  const edit = (name: keyof NewDramaFields, filter?: (value: string) => string) => ({
    id: `${id}-${name}`,
    value: fields[name],
    onChange: (e: { target: { value: string } }) => {
      const value = filter ? filter(e.target.value) : e.target.value;
      setFields((current) => ({ ...current, [name]: value }));
    },
  });

  const submit = async () => {
    const invalid = validate(fields);
    if (invalid) {
      setError(invalid);
      return;
    }
    setBusy(true);
    setError("");
    const outcome = await submitNewDrama(fields, api.drama.create);
    if ("created" in outcome) onCreated(outcome.created);
    else setError(outcome.error);
    setBusy(false);
  };

  const onBackdrop = (e: MouseEvent) => {
    if (e.target === e.currentTarget && !busy) onClose();
  };
  const { titleId, dialogProps } = useModalDialog({ onCancel: onClose, busy });

  return (
    <div className="modal-bg" onClick={onBackdrop}>
      <div className="modal" {...dialogProps}>
        <h2 id={titleId}>✨ 新建短剧</h2>
        <div className="fld">
          <label htmlFor={`${id}-title`}>剧名</label>
          <input style={INPUT_STYLE} placeholder="如:重生之复仇千金" {...edit("title")} />
        </div>
        <div className="fld">
          <label htmlFor={`${id}-logline`}>一句话故事(logline)</label>
          <textarea
            className="ta"
            placeholder="如:被害死的豪门千金重生回三年前,这次她要让所有害她的人付出代价"
            {...edit("logline")}
          />
        </div>
        <div className="fld">
          <label htmlFor={`${id}-genres`}>题材(逗号分隔)</label>
          <input style={INPUT_STYLE} placeholder="复仇,重生,爽剧" {...edit("genres")} />
        </div>
        <div className="frow">
          <div className="fld" style={HALF}>
            <label htmlFor={`${id}-episodes`}>计划集数(选填)</label>
            <div className="unit-input">
              <input
                style={INPUT_STYLE}
                inputMode="numeric"
                placeholder="如 24"
                {...edit("episodes", filterEpisodeCount)}
              />
              <span>集</span>
            </div>
          </div>
          <div className="fld" style={HALF}>
            <label htmlFor={`${id}-minutes`}>每集时长/分钟(选填)</label>
            <div className="unit-input">
              <input
                style={INPUT_STYLE}
                inputMode="decimal"
                placeholder="如 1.5"
                {...edit("minutes", filterMinutes)}
              />
              <span>分钟</span>
            </div>
          </div>
        </div>
        <div style={HINT_STYLE}>
          AI 先搭好整季骨架并逐集生成剧本,你进工作台即可看着剧本一集集冒出来,分镜可随后按需切
        </div>
        {busy && (
          <div style={PROGRESS_STYLE} role="status">
            {progressLine(fields.episodes)}
          </div>
        )}
        {error && (
          <div className="msg err" role="alert">
            {error}
          </div>
        )}
        <div className="modal-foot">
          <button className="btn-ghost" disabled={busy} onClick={onClose}>
            取消
          </button>
          <button
            className="btn-pri"
            style={SUBMIT_STYLE}
            disabled={busy}
            onClick={() => void submit()}
          >
            {busy ? "生成中…" : "AI 生成"}
          </button>
        </div>
      </div>
    </div>
  );
}
