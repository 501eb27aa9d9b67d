import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { RestartNotice, takeRestartFlag } from "./app/restart";
import { apiClient, clearToken, loadToken, saveToken, shellKeeping } from "./core/api";
import type { TokenStore } from "./core/session";
import { followSight } from "./core/sight";
import "./styles/theme.css";
import { documentFonts, inSignIn, warmNow } from "./styles/warmFonts";
import { watchInputModality } from "./widgets/inputModality";

// Asked for before anything else: the shell answers while the page is still being built.
void loadToken();
// The sign-in screen's fonts, resolved while that answer is on its way.
warmNow(document, documentFonts(document, inSignIn));

watchInputModality();

// The one place the real service client, token store and shell keeping are made.
const tokens: TokenStore = { load: loadToken, save: saveToken, clear: clearToken };

followSight(window);
const restarted = takeRestartFlag(window);

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App api={apiClient} tokens={tokens} keeping={shellKeeping} />
    {restarted && <RestartNotice />}
  </StrictMode>,
);
