import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import type { ApiClient } from "../../core/api";
import { connectionFailure, refusal } from "../../core/answers";
import { formatYuan } from "../../core/session";
import { INITIAL_SETTINGS, settingsBody, settingsFromAnswer, type SettingsForm } from "./settings";

export interface SettingsDialogProps {
  /** The service client; tests hand in a scripted one. */
  api: ApiClient;
  onClose: () => void;
  onProfile?: (name: string) => void;
}

const DIALOG_STYLE: CSSProperties = { width: 560, maxHeight: "86vh", overflowY: "auto" };
const SECTION_STYLE: CSSProperties = {
  fontSize: 12,
  color: "#8b919c",
  fontWeight: 600,
  letterSpacing: "0.02em",
  margin: "20px 0 12px",
};
// Selects look like the dialog's inputs. WebKitGTK draws a select as a native GTK widget
// (light, its own height) unless its native appearance is off, so it is turned off here and
// a chevron of the labels' grey marks it as a select.
const SELECT_ARROW =
  "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='10' height='6'%3E" +
  "%3Cpath d='M1 1l4 4 4-4' fill='none' stroke='%238b919c' stroke-width='1.4'/%3E%3C/svg%3E\")";
const SELECT_STYLE: CSSProperties = {
  appearance: "none",
  WebkitAppearance: "none",
  width: "100%",
  backgroundColor: "#12161e",
  backgroundImage: SELECT_ARROW,
  backgroundRepeat: "no-repeat",
  backgroundPosition: "right 12px center",
  border: "1px solid #262a32",
  borderRadius: 8,
  color: "#e6e8ec",
  padding: "10px 12px",
  fontFamily: "inherit",
  fontSize: 13.5,
  lineHeight: "inherit",
  outline: "none",
};
const SHOWN_ONLY: CSSProperties = { opacity: 0.6 };
const FOOT_STYLE: CSSProperties = {
  display: "flex",
  justifyContent: "flex-end",
  gap: 10,
  marginTop: 20,
};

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
  return <div style={first ? { ...SECTION_STYLE, marginTop: 0 } : SECTION_STYLE}>{children}</div>;
}

function Fld({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="fld">
      <label>{label}</label>
      {children}
    </div>
  );
}

export function SettingsDialog({ api, onClose, onProfile }: SettingsDialogProps) {
  const { auth } = api;
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [form, setForm] = useState<SettingsForm>(INITIAL_SETTINGS);
  const started = useRef(false);

  useEffect(() => {
    // Once per opening, also under strict mode's second effect run.
    if (started.current) return;
    started.current = true;
    auth.getSettings().then(
      (answer) => {
        setForm(settingsFromAnswer(answer));
        setLoading(false);
      },
      () => {
        // No answer: the dialog stays on "加载中…"; the backdrop still closes it.
      },
    );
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

  return (
    <div
      className="modal-bg"
      onClick={(e) => {
        if (e.target === e.currentTarget && !saving) onClose();
      }}
    >
      <div className="modal" style={DIALOG_STYLE}>
        <h2>⚙️ 设置</h2>
        {loading ? (
          <div className="center" style={{ padding: 30 }}>
            加载中…
          </div>
        ) : (
          <>
            <Section first>个人资料</Section>
            <Fld label="昵称">
              <input value={form.nickname} onChange={(e) => set("nickname", e.target.value)} />
            </Fld>
            <div className="frow">
              <Fld label="邮箱">
                <input value={form.email || "—"} disabled style={SHOWN_ONLY} />
              </Fld>
              <Fld label="余额">
                <input value={formatYuan(form.balance)} disabled style={SHOWN_ONLY} />
              </Fld>
            </div>

            <Section>视频生成</Section>
            <Fld label="视频渠道(默认走 Seedance)">
              <select
                style={SELECT_STYLE}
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
            </Fld>
            <div className="frow">
              <Fld label="画幅比例">
                <select
                  style={SELECT_STYLE}
                  value={form.ratio}
                  onChange={(e) => set("ratio", e.target.value)}
                >
                  {RATIOS.map(([value, text]) => (
                    <option key={value} value={value}>
                      {text}
                    </option>
                  ))}
                </select>
              </Fld>
              <Fld label="分辨率">
                <select
                  style={SELECT_STYLE}
                  value={form.resolution}
                  onChange={(e) => set("resolution", e.target.value)}
                >
                  <option value="720p">720p</option>
                  <option value="1080p">1080p</option>
                </select>
              </Fld>
              <Fld label="单段时长(秒)">
                <input
                  type="number"
                  min={1}
                  max={15}
                  value={Number.isNaN(form.duration) ? "" : form.duration}
                  onChange={(e) => set("duration", e.target.valueAsNumber)}
                />
              </Fld>
            </div>

            <Section>出图偏好</Section>
            <Fld label="风格(可选,会追加到出图提示词)">
              <input
                placeholder="如:电影感、国风、写实"
                value={form.style}
                onChange={(e) => set("style", e.target.value)}
              />
            </Fld>
            <Fld label="质量">
              <select
                style={SELECT_STYLE}
                value={form.quality}
                onChange={(e) => set("quality", e.target.value)}
              >
                {QUALITIES.map(([value, text]) => (
                  <option key={value} value={value}>
                    {text}
                  </option>
                ))}
              </select>
            </Fld>
            <div style={FOOT_STYLE}>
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
