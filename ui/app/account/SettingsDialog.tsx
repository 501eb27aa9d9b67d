import { useEffect, useRef, useState, type ReactNode } from "react";
import type { ApiClient } from "../../core/api";
import { connectionFailure, notDone, refusal } from "../../core/answers";
import { LoadFailure } from "../../widgets/LoadFailure";
import { formatYuan } from "../../core/session";
import { Field } from "../../widgets/Field";
import { useModalDialog } from "../../widgets/useModalDialog";
import { INITIAL_SETTINGS, settingsBody, settingsFromAnswer, type SettingsForm } from "./settings";

export interface SettingsDialogProps {
  /** The service client; tests hand in a scripted one. */
  api: ApiClient;
  onClose: () => void;
  onProfile?: (name: string) => void;
  /** The modal message box; window.alert in the page. */
  alert?: (message: string) => void;
}

const RATIOS = [
  ["9:16", "9:16 竖屏"],
  ["16:9", "16:9 横屏"],
  ["1:1", "1:1 方形"],
];
const QUALITIES = [
  ["standard", "标准"],
  ["high", "高清"],
];

function Section({ first, children }: { first?: boolean; children: ReactNode }) {
  return <div className={first ? "set-sec first" : "set-sec"}>{children}</div>;
}

function Fld(props: { label: string; children: (id: string) => ReactNode }) {
  return <Field className="fld" {...props} />;
}

export function SettingsDialog({
  api,
  onClose,
  onProfile,
  alert = (message) => window.alert(message),
}: SettingsDialogProps) {
  const { auth } = api;
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [form, setForm] = useState<SettingsForm>(INITIAL_SETTINGS);
  const started = useRef(false);
  /** Why the settings could not be loaded; null while loading or once loaded. */
  const [failure, setFailure] = useState<string | null>(null);

  function load() {
    setFailure(null);
    auth.getSettings().then(
      (answer) => {
        setForm(settingsFromAnswer(answer));
        setLoading(false);
      },
      // No answer: said in the dialog with 重试; the backdrop still closes it.
      (err: unknown) => setFailure(notDone("设置没有加载出来", err)),
    );
  }

  useEffect(() => {
    // Once per opening, also under strict mode's second effect run.
    if (started.current) return;
    started.current = true;
    load();
  }, []);

  const set = <K extends keyof SettingsForm>(key: K, value: SettingsForm[K]) =>
    setForm((f) => ({ ...f, [key]: value }));

  async function save() {
    setSaving(true);
    let answer;
    try {
      answer = await auth.saveSettings(settingsBody(form));
    } catch (err) {
      setSaving(false);
      alert(connectionFailure(err));
      return;
    }
    setSaving(false);
    if (answer.ok === true) {
      onProfile?.(form.nickname.trim());
      onClose();
    } else {
      alert(refusal(answer, "保存失败"));
    }
  }

  const { titleId, dialogProps } = useModalDialog({
    onCancel: onClose,
    busy: saving,
    ready: !loading,
  });

  return (
    <div
      className="modal-bg"
      onClick={(e) => {
        if (e.target === e.currentTarget && !saving) onClose();
      }}
    >
      <div className="modal settings" {...dialogProps}>
        <h2 id={titleId}>⚙️ 设置</h2>
        {loading && failure !== null ? (
          <LoadFailure message={failure} retrying={false} onRetry={load} />
        ) : loading ? (
          <div className="center set-loading">加载中…</div>
        ) : (
          <>
            <Section first>个人资料</Section>
            <Fld label="昵称">
              {(id) => (
                <input
                  id={id}
                  value={form.nickname}
                  onChange={(e) => set("nickname", e.target.value)}
                />
              )}
            </Fld>
            <div className="frow">
              <Fld label="邮箱">
                {(id) => (
                  <input id={id} value={form.email || "—"} disabled className="shown-only" />
                )}
              </Fld>
              <Fld label="余额">
                {(id) => (
                  <input id={id} value={formatYuan(form.balance)} disabled className="shown-only" />
                )}
              </Fld>
            </div>

            <Section>视频生成</Section>
            <Fld label="视频渠道(默认走 Seedance)">
              {(id) => (
                <select
                  id={id}
                  value={form.channelId}
                  onChange={(e) => set("channelId", e.target.value)}
                >
                  {form.channels.length === 0 ? (
                    <option value="">(暂无可用渠道)</option>
                  ) : (
                    form.channels.map((c) => (
                      <option key={c.id} value={c.id}>
                        {c.label}
                        {c.is_default === true ? "(默认)" : ""}
                      </option>
                    ))
                  )}
                </select>
              )}
            </Fld>
            <div className="frow">
              <Fld label="画幅比例">
                {(id) => (
                  <select id={id} value={form.ratio} onChange={(e) => set("ratio", e.target.value)}>
                    {RATIOS.map(([value, text]) => (
                      <option key={value} value={value}>
                        {text}
                      </option>
                    ))}
                  </select>
                )}
              </Fld>
              <Fld label="分辨率">
                {(id) => (
                  <select
                    id={id}
                    value={form.resolution}
                    onChange={(e) => set("resolution", e.target.value)}
                  >
                    <option value="720p">720p</option>
                    <option value="1080p">1080p</option>
                  </select>
                )}
              </Fld>
              <Fld label="单段时长(秒)">
                {(id) => (
                  <input
                    id={id}
                    type="number"
                    min={1}
                    max={15}
                    value={Number.isNaN(form.duration) ? "" : form.duration}
                    onChange={(e) => set("duration", e.target.valueAsNumber)}
                  />
                )}
              </Fld>
            </div>

            <Section>出图偏好</Section>
            <Fld label="风格(可选,会追加到出图提示词)">
              {(id) => (
                <input
                  id={id}
                  placeholder="如:电影感、国风、写实"
                  value={form.style}
                  onChange={(e) => set("style", e.target.value)}
                />
              )}
            </Fld>
            <Fld label="质量">
              {(id) => (
                <select
                  id={id}
                  value={form.quality}
                  onChange={(e) => set("quality", e.target.value)}
                >
                  {QUALITIES.map(([value, text]) => (
                    <option key={value} value={value}>
                      {text}
                    </option>
                  ))}
                </select>
              )}
            </Fld>
            <div className="set-foot">
              <button className="btn-ghost" disabled={saving} onClick={onClose}>
                取消
              </button>
              <button className="btn-pri" disabled={saving} onClick={() => void save()}>
                {saving ? "保存中…" : "保存"}
              </button>
            </div>
          </>
        )}
      </div>
    </div>
  );
}
