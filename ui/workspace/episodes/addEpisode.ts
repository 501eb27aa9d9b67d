// Adding an episode from a one-sentence synopsis, optionally proposed by the service.

import { busyRequest } from "../model/busyRequest";
import { episodesOf } from "../model/selectors";
import type { WorkspaceStore } from "../model/store";

export function openAddDialog(store: WorkspaceStore): void {
  store.openAddDialog();
}

/** "取消" and the backdrop; the dialog cannot be closed while the add is out. */
export function closeAddDialog(store: WorkspaceStore): void {
  if (!store.getState().addingEpisode) store.closeAddDialog();
}

export function setSynopsis(store: WorkspaceStore, text: string): void {
  store.setSynopsis(text);
}

export async function submitEpisode(store: WorkspaceStore): Promise<void> {
  const state = store.getState();
  const synopsis = state.synopsisText.trim();
  if (synopsis === "" || state.addingEpisode) return;
  const newIndex = episodesOf(state).length;
  await busyRequest(
    store,
    "addingEpisode",
    "加集失败",
    () => store.api.drama.addEpisode(store.dramaId, synopsis),
    async () => {
      store.closeAddDialog(true);
      await store.loadDrama();
      // The view changes first so that selecting the new episode fetches no screenplay
      // only to leave the script view at once.
      store.setView("board");
      store.selectEpisode(newIndex, { keepShot: true });
    },
  );
}

export async function suggestSynopsis(store: WorkspaceStore): Promise<void> {
  if (store.getState().suggesting) return;
  await busyRequest(
    store,
    "suggesting",
    "续写失败",
    () => store.api.drama.suggestEpisode(store.dramaId),
    (reply) => {
      // An empty suggestion is reported like a refusal.
      if (!reply.synopsis) return false;
      store.setSynopsis(reply.synopsis);
    },
  );
}
