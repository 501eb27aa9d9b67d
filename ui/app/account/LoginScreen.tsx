import { Fragment, useState, type KeyboardEvent, type ReactNode } from "react";
import type { ApiClient } from "../../core/api";
import { connectionFailure, refusal } from "../../core/answers";
import type { TokenStore } from "../../core/session";
import { Field } from "../../widgets/Field";

type Mode = "login" | "register";
type Stage = "form" | "verify";
interface Message {
  text: string;
  kind: "err" | "ok";
}

const EMAIL_PLACEHOLDER = "you@example.com";
const FLOW = ["世界观", "剧本", "分镜", "画面", "视频"];

function onEnter(action: () => void) {
  return (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") action();
  };
}

function LgField(props: { label: string; children: (id: string) => ReactNode }) {
  return <Field className="lg-fld" {...props} />;
}

export interface LoginScreenProps {
  /** The service client; tests hand in a scripted one. */
  api: ApiClient;
  tokens: TokenStore;
  onLogin: () => void;
}

export function LoginScreen({ api, tokens, onLogin }: LoginScreenProps) {
  const { auth } = api;
  const [mode, setMode] = useState<Mode>("login");
  const [stage, setStage] = useState<Stage>("form");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [nickname, setNickname] = useState("");
  const [code, setCode] = useState("");
  const [message, setMessage] = useState<Message | null>(null);
  const [busy, setBusy] = useState(false);

  const fail = (text: string) => setMessage({ text, kind: "err" });

  /** Signs in with what was typed; shared by the sign-in form and the verify stage. */
  async function signIn(): Promise<void> {
    const answer = await auth.login(email, password);
    if (answer.ok === true) {
      await tokens.save(String(answer.token ?? ""));
      onLogin();
    } else {
      fail(refusal(answer, "登录失败"));
    }
  }

  async function busyWhile(work: () => Promise<void>): Promise<void> {
    setBusy(true);
    try {
      await work();
    } catch (err) {
      fail(connectionFailure(err));
    } finally {
      setBusy(false);
    }
  }

  function login() {
    if (email === "" || password === "") return fail("请填写邮箱和密码");
    void busyWhile(signIn);
  }

  function register() {
    if (email === "" || password.length < 6) return fail("请填写邮箱,密码至少 6 位");
    void busyWhile(async () => {
      const answer = await auth.register(email, password, nickname === "" ? email : nickname);
      if (answer.ok === true) {
        setStage("verify");
        setMessage({ text: "验证码已发送,请查收邮箱", kind: "ok" });
      } else {
        fail(refusal(answer, "注册失败"));
      }
    });
  }

  function verify() {
    if (code.length !== 6) return fail("请输入 6 位验证码");
    void busyWhile(async () => {
      const answer = await auth.verify(email, code);
      if (answer.ok !== true) return fail(refusal(answer, "验证失败"));
      await signIn();
    });
  }

  function resend() {
    // Fire and forget: neither the answer nor a failure is shown.
    auth.resend(email).catch(() => {});
  }

  function switchMode(next: Mode) {
    setMode(next);
    setMessage(null);
  }

  function back() {
    setStage("form");
    setMessage(null);
  }

  const emailInput = (id: string) => (
    <input
      id={id}
      type="email"
      placeholder={EMAIL_PLACEHOLDER}
      value={email}
      onChange={(e) => setEmail(e.target.value)}
    />
  );

  return (
    <div className="lg">
      <div className="lg-hero">
        <div className="lg-orbs">
          <i />
          <i />
          <i />
        </div>
        <div className="lg-hero-in">
          <div className="lg-logo">
            <span className="lg-mark">🎬</span> 织影工坊
          </div>
          <h1 className="lg-slogan">
            一句话
            <br />
            生成一部短剧
          </h1>
          <p className="lg-desc">从灵感到成片,AI 帮你写剧本、画分镜、出画面。</p>
          {/* A list: its items are flex items, which the window's accessibility tree drops
              unless they carry a role of their own. */}
          <div className="lg-flow" role="list">
            {FLOW.map((step, i) => (
              <Fragment key={step}>
                {i > 0 && <i aria-hidden="true">→</i>}
                <span role="listitem">{step}</span>
              </Fragment>
            ))}
          </div>
        </div>
      </div>

      <main className="lg-form">
        <div className="lg-card">
          {stage === "form" && (
            <div className="lg-tabs">
              <button className={mode === "login" ? "on" : ""} onClick={() => switchMode("login")}>
                登录
              </button>
              <button
                className={mode === "register" ? "on" : ""}
                onClick={() => switchMode("register")}
              >
                注册
              </button>
            </div>
          )}

          {stage === "form" && mode === "login" && (
            <>
              <LgField label="邮箱">{emailInput}</LgField>
              <LgField label="密码">
                {(id) => (
                  <input
                    id={id}
                    type="password"
                    placeholder="登录密码"
                    value={password}
                    onChange={(e) => setPassword(e.target.value)}
                    onKeyDown={onEnter(login)}
                  />
                )}
              </LgField>
              <button className="lg-btn" disabled={busy} onClick={login}>
                {busy ? "登录中…" : "登录"}
              </button>
            </>
          )}

          {stage === "form" && mode === "register" && (
            <>
              <div className="lg-row">
                <LgField label="昵称">
                  {(id) => (
                    <input
                      id={id}
                      type="text"
                      placeholder="你的昵称"
                      value={nickname}
                      onChange={(e) => setNickname(e.target.value)}
                    />
                  )}
                </LgField>
                <LgField label="邮箱">{emailInput}</LgField>
              </div>
              <LgField label="密码">
                {(id) => (
                  <input
                    id={id}
                    type="password"
                    placeholder="至少 6 位"
                    value={password}
                    onChange={(e) => setPassword(e.target.value)}
                  />
                )}
              </LgField>
              <button className="lg-btn" disabled={busy} onClick={register}>
                {busy ? "注册中…" : "注册"}
              </button>
              <div className="lg-gift">
                🎁 新用户注册即送 <b>¥5</b> 体验金
              </div>
            </>
          )}

          {stage === "verify" && (
            <>
              <div className="lg-verify-tip">
                验证码已发送至
                <br />
                <b>{email}</b>
              </div>
              <div className="lg-row">
                <LgField label="6 位验证码">
                  {(id) => (
                    <input
                      id={id}
                      autoFocus
                      className="lg-code"
                      type="text"
                      maxLength={6}
                      placeholder="000000"
                      value={code}
                      onChange={(e) => setCode(e.target.value)}
                      onKeyDown={onEnter(verify)}
                    />
                  )}
                </LgField>
                <button className="lg-resend" onClick={resend}>
                  重发
                </button>
              </div>
              <button className="lg-btn" disabled={busy} onClick={verify}>
                {busy ? "验证中…" : "验证并登录"}
              </button>
              <button className="lg-back" onClick={back}>
                ← 返回
              </button>
            </>
          )}

          {message && (
            <div
              className={`lg-msg ${message.kind}`}
              role={message.kind === "err" ? "alert" : "status"}
            >
              {message.text}
            </div>
          )}
        </div>
        <div className="lg-foot">© 2026 织影工坊</div>
      </main>
    </div>
  );
}
