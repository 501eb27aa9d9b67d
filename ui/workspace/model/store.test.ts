import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { browserClock } from "../../core/polls";
import { scriptedApi } from "../../testing/scriptedApi";
import * as actions from "./actions";
import { syncServerJobs, taskFromJob, type DramaRecord, type EpisodeRecord } from "./records";
import { currentEpisode, currentShots, selectedShot } from "./selectors";
import { initialState } from "./state";
import { EPISODE_POLL, WorkspaceStore } from "./store";

const flush = () => vi.advanceTimersByTimeAsync(0);

function episode(id: number, status: string, extra: Partial<EpisodeRecord> = {}): EpisodeRecord {
  return { id, episode_no: id, title: `第${id}集`, status, ...extra };
}

function dramaOf(episodes: EpisodeRecord[], extra: Partial<DramaRecord> = {}) {
  return { ok: true, drama: { id: 9, title: "剧", episodes, ...extra } };
}

const keepScreenplays = () => ({ open: vi.fn(), leave: vi.fn(), flush: async () => {} });

function setup() {
  const service = scriptedApi();
  const alerts: string[] = [];
  const balances: number[] = [];
  const loadCharacters = vi.fn();
  const store = new WorkspaceStore({
    id: 9,
    api: service.api,
    clock: browserClock,
    alert: (m) => alerts.push(m),
    onBalance: (b) => balances.push(b),
    features: { loadCharacters, keepScreenplays, startAllImages: vi.fn() },
  });
  return { service, store, alerts, balances, loadCharacters };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("derived values", () => {
  const shotsA = [{ id: 1 }, { id: 2 }];
  const drama: DramaRecord = {
    episodes: [
      { id: 1, shots: shotsA },
      { id: 2, shots: [] },
      { id: 3 },
      { id: 4, shots: null as unknown as [] },
    ],
    shots: [{ id: 99 }],
  };
  it.each([
    [0, 0, 1, [1, 2], 1],
    [1, 0, 2, [], undefined],
    [2, 0, 3, [99], 99],
    [7, 1, 1, [1, 2], 2], // beyond the list: the first episode
    [3, 0, 4, [99], 99], // shots of another type read as absent
  ])("episode %i shot %i", (ep, shot, currentId, shotIds, selectedId) => {
    const state = {
      ...initialState(),
      dramaRecord: drama,
      selectedEpisodeIndex: ep,
      selectedShotIndex: shot,
    };
    expect(currentEpisode(state)?.id).toBe(currentId);
    expect(currentShots(state).map((s) => s.id)).toEqual(shotIds);
    expect(selectedShot(state)?.id).toBe(selectedId);
  });
});

describe("service jobs in the task list", () => {
  it.each([
    [{ id: 1, title: "t", state: "running" }, "run", "GPT · 剧本生成中"],
    [{ id: 1, title: "t", state: "queued" }, "run", "排队中"],
    [{ id: 1, title: "t", state: "done", cost: 1.5 }, "done", "完成 · ¥1.50"],
    [{ id: 1, title: "t", state: "done", cost: "0.3" }, "done", "完成 · ¥0.30"],
    [{ id: 1, title: "t", state: "done", cost: 0 }, "done", "完成"],
    [{ id: 1, title: "t", state: "done", cost: "" }, "done", "完成"],
    [{ id: 1, title: "t", state: "done" }, "done", "完成"],
    [{ id: 1, title: "t", state: "failed" }, "fail", "失败"],
  ])("%j", (job, state, sub) => {
    expect(taskFromJob(job)).toMatchObject({ state, sub, kind: "script", icon: "📝" });
  });

  it("puts service jobs first and keeps local entries behind in their order", () => {
    const local = [
      { id: "s2", title: "镜头 2 — 分镜图", state: "run" as const },
      { id: 5, title: "old job", state: "run" as const, kind: "script" as const },
      { id: "c1", title: "林 — 人设图", state: "done" as const },
    ];
    const synced = syncServerJobs([{ id: 7, title: "EP1", state: "running" }], local);
    expect(synced.map((t) => t.id)).toEqual([7, "s2", "c1"]);
    // jobs of another type read as none
    expect(syncServerJobs({} as never, local).map((t) => t.id)).toEqual(["s2", "c1"]);
  });
});

describe("loadDrama and the drama poll", () => {
  it("follows a busy episode until it arrives, marking it once, then stops polling", async () => {
    const { service, store } = setup();
    store.open();
    service.answer(
      "drama.get",
      dramaOf([episode(1, "review"), episode(2, "review"), episode(3, "generating")], {
        jobs: [{ id: 50, title: "EP3", state: "running" }],
      }),
    );
    await flush();
    let state = store.getState();
    expect(state.loading).toBe(false);
    expect(state.dockOpen).toBe(true);
    expect(state.arrivedEpisodes.size).toBe(0); // first observation never marks
    expect(state.tasks.map((t) => t.sub)).toEqual(["GPT · 剧本生成中"]);
    expect(store.pollTimers).toEqual([EPISODE_POLL]);

    await vi.advanceTimersByTimeAsync(2499);
    expect(service.count("drama.get")).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(service.count("drama.get")).toBe(2);
    service.answer(
      "drama.get",
      dramaOf([episode(1, "review"), episode(2, "review"), episode(3, "queued")]),
    );
    await vi.advanceTimersByTimeAsync(2500);
    service.answer(
      "drama.get",
      dramaOf(
        [episode(1, "review"), episode(2, "review"), episode(3, "review"), episode(4, "review")],
        { jobs: [{ id: 50, title: "EP3", state: "done", cost: 1.5 }] },
      ),
    );
    await flush();
    state = store.getState();
    expect([...state.arrivedEpisodes]).toEqual(["3"]); // 4 is new: never marked
    expect(state.tasks[0].sub).toBe("完成 · ¥1.50");
    expect(store.pollTimers).toEqual([]);
    await vi.advanceTimersByTimeAsync(10000);
    expect(service.count("drama.get")).toBe(3);
  });

  it("starts the drama poll once however often the drama is loaded", async () => {
    const { service, store } = setup();
    service.auto("drama.get", dramaOf([episode(1, "generating")]));
    store.open();
    await flush();
    await store.loadDrama();
    await store.loadDrama();
    expect(store.pollTimers).toEqual([EPISODE_POLL]);
    const before = service.count("drama.get");
    await vi.advanceTimersByTimeAsync(2500);
    expect(service.count("drama.get")).toBe(before + 1);
  });

  it("starts no poll for a drama without busy episodes and keeps the next observation a first one", async () => {
    const { service, store } = setup();
    store.open();
    service.answer("drama.get", dramaOf([]));
    await flush();
    expect(store.pollTimers).toEqual([]);
    expect(store.getState().dockOpen).toBe(false);
    const reload = store.loadDrama();
    service.answer("drama.get", dramaOf([episode(1, "review")]));
    await reload;
    expect(store.getState().arrivedEpisodes.size).toBe(0);
  });

  it("keeps the previous drama when a later load is refused or gets no answer", async () => {
    const { service, store } = setup();
    store.open();
    service.answer("drama.get", dramaOf([episode(1, "review")]));
    await flush();
    const record = store.getState().dramaRecord;
    const refused = store.loadDrama();
    service.answer("drama.get", { ok: false, error: "x" });
    await refused;
    const lost = store.loadDrama();
    service.fail("drama.get", new TypeError("Failed to fetch"));
    await lost;
    expect(store.getState()).toMatchObject({ dramaRecord: record, loading: false });
  });

  it("drops a drama reply older than the one shown", async () => {
    const { service, store } = setup();
    store.open();
    service.answer("drama.get", dramaOf([episode(1, "generating")]));
    await flush();
    await vi.advanceTimersByTimeAsync(2500); // poll tick: request A out
    const reload = store.loadDrama(); // request B, sent later
    service.pending("drama.get")[1].answer(dramaOf([episode(1, "review"), episode(2, "pending")]));
    await reload;
    service.pending("drama.get")[0].answer(dramaOf([episode(1, "generating")])); // A, late
    await flush();
    expect(store.getState().dramaRecord?.episodes?.map((e) => e.status)).toEqual([
      "review",
      "pending",
    ]);
  });

  it("sends no poll request while the previous one is out, even past several periods", async () => {
    const { service, store } = setup();
    store.open();
    service.answer("drama.get", dramaOf([episode(1, "generating")]));
    await flush();
    await vi.advanceTimersByTimeAsync(10000);
    expect(service.count("drama.get")).toBe(2);
    service.answer("drama.get", dramaOf([episode(1, "generating")]));
    await vi.advanceTimersByTimeAsync(2500);
    expect(service.count("drama.get")).toBe(3);
  });

  it("rebuilds the shot images from the episodes' shots only", async () => {
    const { service, store } = setup();
    store.open();
    store.setShotImage("old", { status: "generating" });
    service.answer(
      "drama.get",
      dramaOf(
        [
          episode(1, "review", {
            shots: [
              { shot_id: "s1", id: 1, image: "a.png" },
              { shot_id: 0, id: 2, image: "b.png" },
              { id: 3 },
            ],
          }),
        ],
        { shots: [{ id: 4, image: "d.png" }] },
      ),
    );
    await flush();
    expect(store.getState().shotImages).toEqual({
      s1: { status: "done", image: "a.png" },
      "2": { status: "done", image: "b.png" },
    });
  });
});

describe("leaving", () => {
  it("stops every poll and applies nothing afterwards but a balance", async () => {
    const { service, store, alerts, balances } = setup();
    store.open();
    service.answer("drama.get", dramaOf([episode(1, "generating")]));
    await flush();
    store.startPoll("s1", 8000, () => service.api.drama.imageStatus("s1"));
    store.startPoll("c7", 8000, () => service.api.drama.charImageStatus(7));
    await vi.advanceTimersByTimeAsync(2500); // a drama tick is out
    const genScript = (async () => {
      store.setBusy("scriptGenerating", true);
      const reply = await service.api.drama.genScript(1);
      store.alert(String(reply.error));
    })();
    const balance = store.refreshBalance();
    store.leave();
    const sent = service.calls.length;
    service.answer("drama.get", dramaOf([episode(1, "review")]));
    service.answer("drama.genScript", { ok: false, error: "晚了" });
    service.answer("auth.balance", { ok: true, balance_yuan: 8.5 });
    await genScript;
    await balance;
    await vi.advanceTimersByTimeAsync(60000);
    expect(store.pollTimers).toEqual([]);
    expect(service.calls.length).toBe(sent);
    expect(store.getState().dramaRecord?.episodes?.[0].status).toBe("generating");
    expect(store.getState().scriptGenerating).toBe(true);
    expect(alerts).toEqual([]);
    expect(balances).toEqual([8.5]);
    store.startPoll("late", 100, () => service.api.drama.imageStatus("x"));
    await vi.advanceTimersByTimeAsync(1000);
    // a split or an add answered after leaving reloads nothing
    await store.loadDrama();
    expect(service.calls.length).toBe(sent);
  });

  it("survives StrictMode's unmount and remount with one load, and leaves on the real unmount", async () => {
    const { service, store } = setup();
    const cleanupFirst = store.mount();
    cleanupFirst();
    const cleanup = store.mount();
    await flush();
    expect(store.live).toBe(true);
    expect(service.count("drama.get")).toBe(1);
    cleanup();
    await flush();
    expect(store.live).toBe(false);
  });
});

describe("wiring", () => {
  it.each(["keepScreenplays", "loadCharacters", "startAllImages"])(
    "a store without the feature %s cannot be made",
    (missing) => {
      const features = { keepScreenplays, loadCharacters: vi.fn(), startAllImages: vi.fn() };
      delete (features as Record<string, unknown>)[missing];
      const make = () =>
        new WorkspaceStore({ id: 9, api: scriptedApi().api, onBalance: () => {}, features });
      expect(make).toThrow(missing);
    },
  );
});

describe("the character fetch rule", () => {
  it("fetches on opening and on entering world or people while the list is empty", () => {
    const { store, loadCharacters } = setup();
    store.open();
    expect(loadCharacters).toHaveBeenCalledTimes(1);
    store.setView("people");
    actions.clickTab(store, "people"); // already people: a click fetches again
    store.setView("people"); // not a click, no change: nothing
    store.setView("script");
    store.setView("world");
    expect(loadCharacters).toHaveBeenCalledTimes(4);
    store.setCharacters([{ id: 1, name: "林" }], {});
    store.setView("people");
    actions.clickTab(store, "people");
    expect(loadCharacters).toHaveBeenCalledTimes(4);
  });
});

describe("the balance after a screenplay job finishes", () => {
  const job = (id: number, state: string) => ({ id, title: `第${id}集 剧本`, state, cost: 0.2 });
  // The jobs of the opening load, then of the drama poll's first tick.
  it.each([
    ["a job the poll sees finish", 1, [job(1, "running")], [job(1, "done")]],
    ["a job that shows up already done", 1, [], [job(2, "done")]],
    [
      "two jobs finishing in one tick",
      1,
      [job(1, "queued"), job(2, "running")],
      [job(1, "done"), job(2, "done")],
    ],
    ["jobs already done when the workspace opened", 0, [job(1, "done")], [job(1, "done")]],
    ["a job that failed", 0, [job(1, "running")], [job(1, "failed")]],
  ])("%s: %i balance request(s)", async (_case, requests, opening, tick) => {
    const { service, store, balances } = setup();
    const replies = [
      dramaOf([episode(1, "generating")], { jobs: opening }),
      dramaOf([episode(1, "review")], { jobs: tick }),
    ];
    service.auto(
      "drama.get",
      () => replies.shift() ?? dramaOf([episode(1, "review")], { jobs: tick }),
    );
    service.auto("auth.balance", { ok: true, balance_yuan: 3.8 });
    await store.loadDrama();
    expect(service.count("auth.balance")).toBe(0);
    await vi.advanceTimersByTimeAsync(2500);
    expect(service.count("auth.balance")).toBe(requests);
    expect(balances).toEqual(requests ? [3.8] : []);
    await vi.advanceTimersByTimeAsync(5000); // the poll has stopped; nothing is counted twice
    expect(service.count("auth.balance")).toBe(requests);
  });
});

describe("refreshBalance", () => {
  it.each([
    [{ ok: true, balance_yuan: 3 }, [3]],
    [{ ok: false, error: "x", balance_yuan: 3 }, []],
  ])("%j", async (reply, expected) => {
    const { service, store, balances } = setup();
    service.auto("auth.balance", reply);
    await store.refreshBalance();
    expect(balances).toEqual(expected);
  });
});
