// Adding an episode from a one-sentence synopsis, optionally proposed by the service.

import { connectionFailure, refusal } from "../core/answers";
import { episodesOf } from "./selectors";
import type { WorkspaceStore } from "./store";

export function openAddDialog(store: WorkspaceStore): void {
  store.update({ addDialogOpen: true });
}

/** "取消" and the backdrop; the dialog cannot be closed while the add is out. */
export function closeAddDialog(store: WorkspaceStore): void {
  if (!store.getState().addingEpisode) store.update({ addDialogOpen: false });
}

export function setSynopsis(store: WorkspaceStore, text: string): void {
  store.update({ synopsisText: text });
}

export async function submitEpisode(store: WorkspaceStore): Promise<void> {
  const state = store.getState();
  const synopsis = state.synopsisText.trim();
  if (synopsis === "" || state.addingEpisode) return;
  const newIndex = episodesOf(state).length;
  store.update({ addingEpisode: true });
  try {
    const reply = await store.api.drama.addEpisode(store.dramaId, synopsis);
    if (reply.ok === true) {
      store.update({ addDialogOpen: false, synopsisText: "" });
      await store.loadDrama();
      // The view changes first so that selecting the new episode fetches no screenplay
      // only to leave the script view at once.
      store.setView("board");
      store.selectEpisode(newIndex, { keepShot: true });
    } else {
      store.alert(refusal(reply, "加集失败"));
    }
  } catch (error) {
    store.alert(connectionFailure(error));
  } finally {
    store.update({ addingEpisode: false });
  }
}

export async function suggestSynopsis(store: WorkspaceStore): Promise<void> {
  if (store.getState().suggesting) return;
  store.update({ suggesting: true });
  try {
    const reply = await store.api.drama.suggestEpisode(store.dramaId);
    if (reply.ok === true && typeof reply.synopsis === "string" && reply.synopsis !== "") {
      store.update({ synopsisText: reply.synopsis });
    } else {
      store.alert(refusal(reply, "续写失败"));
    }
  } catch (error) {
    store.alert(connectionFailure(error));
  } finally {
    store.update({ suggesting: false });
  }
}
