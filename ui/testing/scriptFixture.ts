// What the tests of an episode's screenplay share: the shell's draft store as
// a map, and a workspace already showing episode 1's screenplay in the editor,
// with every request scripted and time driven by the test (vi's fake timers).

import { vi } from "vitest";
import type { DraftCalls, StoredDraft } from "../core/api";
import { browserClock } from "../core/polls";
import type { EpisodeRecord, Id } from "../workspace/model/records";
import { loadScript } from "../workspace/script/screenplay";
import { scriptedApi } from "./scriptedApi";
import { createWorkspaceStore } from "./storeFixture";

/** The wall-clock time the tests' stores read. */
export const NOW = Date.UTC(2026, 11, 15, 6, 30);

export const SCRIPT_EPISODES: EpisodeRecord[] = [
  { id: 1, episode_no: 1, title: "第1集 重生", status: "review", has_script: true, shots: [] },
  { id: 2, episode_no: 2, title: "第2集 交锋", status: "review", has_script: true, shots: [] },
];

/** The shell's draft store as a map, with every write and removal it saw; `failing` refuses writes. */
export function memoryDrafts(initial: Record<string, StoredDraft> = {}) {
  const files = new Map(Object.entries(initial));
  const log: string[] = [];
  const disk = { failing: false };
  const storage: DraftCalls<Id> = {
    load: async (id: Id) => files.get(String(id)) ?? null,
    save: async (id: Id, text: string) => {
      if (disk.failing) return false;
      files.set(String(id), { text, savedAt: NOW });
      log.push(`save ${id} ${text}`);
      return true;
    },
    clear: async (id: Id) => {
      files.delete(String(id));
      log.push(`clear ${id}`);
    },
  };
  return { storage, files, log, disk };
}

export type MemoryDrafts = ReturnType<typeof memoryDrafts>;

/**
 * A workspace on the script view of episode 1 in the editor, its screenplay
 * fetched as `served`; `outsideShell` gives it no draft store at all.
 */
export async function editing(
  options: { drafts?: MemoryDrafts; served?: string; outsideShell?: boolean } = {},
) {
  const flush = () => vi.advanceTimersByTimeAsync(0);
  const service = scriptedApi();
  const drafts = options.drafts ?? memoryDrafts();
  const alerts: string[] = [];
  const quitHandlers: (() => unknown)[] = [];
  const store = createWorkspaceStore({
    id: 9,
    api: service.api,
    clock: browserClock,
    now: () => NOW,
    alert: (m) => alerts.push(m),
    onBalance: () => {},
    drafts: options.outsideShell ? undefined : drafts.storage,
    beforeQuit: (handler) => {
      quitHandlers.push(handler);
      return () => quitHandlers.splice(quitHandlers.indexOf(handler), 1);
    },
  });
  store.open();
  service.answer("drama.get", { ok: true, drama: { id: 9, episodes: SCRIPT_EPISODES } });
  await flush();
  store.setView("script");
  const load = loadScript(store);
  await flush();
  service.answer("drama.getScript", { ok: true, script: options.served ?? "原稿" });
  await load;
  if (!store.getState().scriptEditing) store.toggleScriptEditing();
  const saves = () => service.argsOf("drama.saveScript");
  return { service, store, drafts, alerts, quitHandlers, saves, flush };
}
