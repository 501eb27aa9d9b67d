import { useEffect, useState } from "react";
import { ProjectGallery } from "../gallery/ProjectGallery";
import { DramaWorkspace } from "../workspace/frame/DramaWorkspace";
import type { ApiClient, Id, ShellKeeping } from "../core/api";
import { Lifetime } from "../core/lifetime";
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
}

export function App({ api, tokens, keeping }: AppProps) {
  const [signedIn, setSignedIn] = useState<SignedIn>("unknown");
  const [route, setRoute] = useState<Route>({ name: "projects" });
  const [account, setAccount] = useState<AccountInfo | null>(null);
  const [settingsOpen, setSettingsOpen] = useState(false);

  /** Fetches the balance; the account info changes only on "ok". */
  async function refreshAccount(): Promise<RefreshResult> {
    try {
      const read = readBalanceAnswer(await api.auth.balance());
      if (read.result === "ok") setAccount(read.account);
      return read.result;
    } catch {
      return "neterr";
    }
  }

  // Start-up runs once per page.
  const [startup] = useState(
    () =>
      new Lifetime({
        start: () =>
          void decideSignedIn({
            loadToken: tokens.load,
            refreshAccount,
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
        onLogin={async () => {
          await refreshAccount();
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
