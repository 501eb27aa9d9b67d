import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { RestartNotice, takeRestartFlag } from "./app/restart";
import {
  apiClient,
  clearToken,
  loadToken,
  saveToken,
  shellFontFamilies,
  shellKeeping,
} from "./core/api";
import type { TokenStore } from "./core/session";
import { followSight } from "./core/sight";
import { keepInstalledFamilies } from "./styles/fontStacks";
import "./styles/theme.css";
import { watchInputModality } from "./widgets/inputModality";

// Asked for before anything else: the shell answers while the page is still being built.
// (The sign-in screen's fonts are not warmed here: nothing runs beside that warming, so it
// only added its own cost to the screen's first layout, which resolves them anyway.)
void loadToken();
// Before the first layout, which would otherwise try every family the machine lacks.
keepInstalledFamilies(document, shellFontFamilies());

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
