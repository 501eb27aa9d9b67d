import { useEffect, useRef, useState } from "react";
import { ProjectGallery } from "../gallery/ProjectGallery";
import { DramaWorkspace } from "../workspace/frame/DramaWorkspace";
import type { ApiClient, Id, ShellKeeping } from "../core/api";
import { notDone } from "../core/answers";
import { Lifetime } from "../core/lifetime";
import { browserTimer } from "../core/network";
import { Recovery, windowWakeups, type Wakeups } from "../core/recovery";
import { LoginScreen } from "./account/LoginScreen";
import { SettingsDialog } from "./account/SettingsDialog";
import {
  avatarLetter,
  decideSignedIn,
  draftOwner,
  formatYuan,
  readBalanceAnswer,
  type AccountInfo,
  type RefreshResult,
  type TokenStore,
} from "../core/session";

type SignedIn = "unknown" | "yes" | "no";
type Route = { name: "projects" } | { name: "drama"; id: Id };

export interface AppProps {
  /** The service client; main.tsx makes the real one, tests a scripted one. */
  api: ApiClient;
  tokens: TokenStore;
  /** Drafts of unsaved text and the wait before quitting; none outside the shell's page. */
  keeping?: ShellKeeping;
  /** When to ask for the account again after no answer; the window's focus and `online`. */
  wakeups?: Wakeups;
}

/** What did not happen when the account got no answer. */
const ACCOUNT_FAILED = "连不上服务,余额没有加载出来";

export function App({ api, tokens, keeping, wakeups }: AppProps) {
  const [signedIn, setSignedIn] = useState<SignedIn>("unknown");
  const [route, setRoute] = useState<Route>({ name: "projects" });
  const [account, setAccount] = useState<AccountInfo | null>(null);
  const [settingsOpen, setSettingsOpen] = useState(false);
  /** Why the service could not be reached for the account; null once it answers. */
  const [unreached, setUnreached] = useState<string | null>(null);

  /** Fetches the balance; the account info changes only on "ok". */
  async function fetchAccount(): Promise<RefreshResult | "unanswered"> {
    try {
      const read = readBalanceAnswer(await api.auth.balance());
      setUnreached(null);
      accountRecovery.succeeded();
      if (read.result === "ok") setAccount(read.account);
      return read.result;
    } catch (error) {
      setUnreached(notDone(ACCOUNT_FAILED, error));
      accountRecovery.failed();
      return "unanswered";
    }
  }

  async function refreshAccount(): Promise<RefreshResult> {
    const result = await fetchAccount();
    return result === "unanswered" ? "neterr" : result;
  }

  // Start-up decided without an answer: the first answer that comes is still the
  // start-up's, so a session refused then signs out as it would have at start.
  const startupUnanswered = useRef(false);
  async function askAgain(): Promise<void> {
    const result = await fetchAccount();
    if (result === "unanswered") return;
    const atStartup = startupUnanswered.current;
    startupUnanswered.current = false;
    if (atStartup && result === "invalid") {
      await tokens.clear();
      setSignedIn("no");
    }
  }
  const [accountRecovery] = useState(
    () => new Recovery(() => askAgain(), browserTimer, wakeups ?? windowWakeups),
  );
  useEffect(() => () => accountRecovery.stop(), [accountRecovery]);

  // Start-up runs once per page.
  const [startup] = useState(
    () =>
      new Lifetime({
        start: () =>
          void decideSignedIn({
            loadToken: tokens.load,
            refreshAccount: async () => {
              const result = await fetchAccount();
              startupUnanswered.current = result === "unanswered";
              return result === "unanswered" ? "neterr" : result;
            },
            clearToken: tokens.clear,
          }).then((yes) => setSignedIn(yes ? "yes" : "no")),
        stop: () => {},
        resume: () => {},
      }),
  );
  useEffect(() => startup.mount(), [startup]);

  if (signedIn === "unknown") {
    return (
      <div className="center" style={{ height: "100vh" }}>
        启动中…
      </div>
    );
  }

  if (signedIn === "no") {
    return (
      <LoginScreen
        api={api}
        tokens={tokens}
        // The frame opens at once: the gallery's list goes out beside the balance,
        // and nothing waits for the balance but the balance shown.
        onLogin={() => {
          void refreshAccount();
          setSignedIn("yes");
        }}
      />
    );
  }

  if (route.name === "drama") {
    return (
      <DramaWorkspace
        id={route.id}
        api={api}
        keeping={keeping}
        draftOwner={draftOwner(account)}
        balance={account?.balance ?? 0}
        onBalance={(balance) => setAccount((a) => (a ? { ...a, balance } : a))}
        onBack={() => {
          setRoute({ name: "projects" });
          void refreshAccount();
        }}
      />
    );
  }

  async function signOut() {
    accountRecovery.stop();
    setUnreached(null);
    await tokens.clear();
    setSignedIn("no");
  }

  return (
    <>
      <header className="top">
        <div className="logo">
          <span className="m" aria-hidden="true">
            🎬
          </span>{" "}
          织影工坊
        </div>
        <div className="sp" />
        {unreached !== null && !account && (
          <button
            className="net-off"
            title={unreached}
            aria-label={`${unreached},重试`}
            onClick={() => void askAgain()}
          >
            ⚠ 连不上服务 · 重试
          </button>
        )}
        {account && (
          <div className="bal" role="status">
            余额 <b>{formatYuan(account.balance)}</b>
          </div>
        )}
        <button
          className="av"
          title="设置"
          aria-label="设置"
          style={{ background: "transparent", fontSize: 17 }}
          onClick={() => setSettingsOpen(true)}
        >
          ⚙️
        </button>
        <button
          className="av"
          title="登出"
          aria-label={`登出 ${account?.name ?? ""}`.trim()}
          onClick={() => void signOut()}
        >
          {avatarLetter(account)}
        </button>
      </header>
      <ProjectGallery api={api} onOpen={(id) => setRoute({ name: "drama", id })} />
      {settingsOpen && (
        <SettingsDialog
          api={api}
          onClose={() => setSettingsOpen(false)}
          onProfile={(name) => setAccount((a) => (a ? { ...a, name } : a))}
        />
      )}
    </>
  );
}
