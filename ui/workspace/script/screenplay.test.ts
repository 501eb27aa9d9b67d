import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { browserClock } from "../../core/polls";
import { scriptedApi } from "../../testing/scriptedApi";
import {
  closeAddDialog,
  openAddDialog,
  setSynopsis,
  submitEpisode,
  suggestSynopsis,
} from "../episodes/addEpisode";
import { createWorkspaceStore } from "../../testing/storeFixture";
import * as actions from "../model/actions";
import type { EpisodeRecord } from "../model/records";
import { currentEpisode } from "../model/selectors";
import { screenplaysOf } from "./keeping/screenplays";
import { notSavedMessage } from "./scriptNotes";
import {
  editScript,
  generateScript,
  loadScript,
  saveScriptOnBlur,
  splitIntoShots,
} from "./screenplay";

const flush = () => vi.advanceTimersByTimeAsync(0);

const episodes: EpisodeRecord[] = [
  { id: 1, episode_no: 1, title: "第1集", status: "review", shots: [] },
  { id: 2, episode_no: 2, title: "第2集", status: "review", shots: [] },
];

/** A store opened on `drama`, its first drama.get answered. */
async function openedOn(drama: object) {
  const service = scriptedApi();
  const alerts: string[] = [];
  const balances: number[] = [];
  const store = createWorkspaceStore({
    id: 9,
    api: service.api,
    clock: browserClock,
    alert: (m) => alerts.push(m),
    onBalance: (b) => balances.push(b),
  });
  store.open();
  service.answer("drama.get", { ok: true, drama });
  await flush();
  return { service, store, alerts, balances };
}

/** A store showing a two-episode drama, opened on the script view of episode 1. */
async function opened() {
  const opening = await openedOn({ id: 9, episodes });
  opening.store.setView("script");
  return opening;
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("ordering after a save", () => {
  it("sends a fetch only after the save before it has been answered", async () => {
    const { service, store } = await opened();
    store.setScriptText("旧");
    editScript(store, "新的文本");
    void saveScriptOnBlur(store);
    await flush();
    expect(service.pending("drama.saveScript")[0].args).toEqual([1, "新的文本"]);
    actions.clickTab(store, "script");
    await flush();
    expect(service.count("drama.getScript")).toBe(0);
    service.answer("drama.saveScript", { ok: true });
    await flush();
    expect(service.count("drama.getScript")).toBe(1);
    service.answer("drama.getScript", { ok: true, script: "新的文本" });
    await flush();
    expect(store.getState().scriptText).toBe("新的文本");
  });

  it("sends a split only after the save, and lands on the board with the first shot", async () => {
    const { service, store } = await opened();
    editScript(store, "甲：一");
    void saveScriptOnBlur(store);
    store.selectShot(3);
    const split = splitIntoShots(store);
    await flush();
    expect(store.getState().splitting).toBe(true);
    expect(service.count("drama.splitToShots")).toBe(0);
    service.answer("drama.saveScript", { ok: true });
    await flush();
    service.answer("drama.splitToShots", { ok: true });
    await flush();
    service.answer("drama.get", { ok: true, drama: { id: 9, episodes } });
    await split;
    expect(store.getState()).toMatchObject({
      currentView: "board",
      selectedShotIndex: 0,
      splitting: false,
    });
  });

  it("sends saves one after the other and says once that the text was not saved", async () => {
    const { service, store, alerts } = await opened();
    editScript(store, "一");
    void saveScriptOnBlur(store);
    editScript(store, "二");
    const second = saveScriptOnBlur(store);
    await flush();
    expect(service.count("drama.saveScript")).toBe(1);
    service.fail("drama.saveScript", new TypeError("Failed to fetch"));
    await flush();
    expect(service.pending("drama.saveScript")[0].args).toEqual([1, "二"]);
    service.answer("drama.saveScript", { ok: false });
    await second;
    expect(alerts).toEqual([notSavedMessage("第1集", "连接失败:Failed to fetch")]);
    expect(screenplaysOf(store).of(1).unsavedText).toBe("二");
  });

  it("never sends an emptied screenplay", async () => {
    const { service, store } = await opened();
    editScript(store, "");
    await saveScriptOnBlur(store);
    expect(service.count("drama.saveScript")).toBe(0);
  });

  it("does not let a fetch overwrite text typed while it was out", async () => {
    const { service, store } = await opened();
    const load = loadScript(store);
    await flush();
    editScript(store, "正在输入");
    service.answer("drama.getScript", { ok: true, script: "服务端的旧文本" });
    await load;
    expect(store.getState().scriptText).toBe("正在输入");
  });
});

describe("after a screenplay is written here", () => {
  it("the tree shows the service's status for it without a reload, and the charge reaches the balance", async () => {
    const pending = { id: 1, episode_no: 1, title: "第1集", status: "pending", shots: [] };
    const { service, store, balances } = await openedOn({ id: 9, episodes: [pending], jobs: [] });
    const loadingSeen: boolean[] = [];
    store.subscribe(() => loadingSeen.push(store.getState().loading));

    const generating = generateScript(store);
    service.answer("drama.genScript", { ok: true, script: "第一场 内景" });
    await generating;
    expect(store.getState()).toMatchObject({ scriptText: "第一场 内景", scriptGenerating: false });
    expect(service.pending("drama.get")).toHaveLength(1);

    service.auto("auth.balance", { ok: true, balance_yuan: 4.8 });
    const written = { ...pending, status: "review", has_script: true };
    const job = { id: 31, title: "第1集 剧本", state: "done", cost: 0.2 };
    service.answer("drama.get", { ok: true, drama: { id: 9, episodes: [written], jobs: [job] } });
    await flush();
    expect(currentEpisode(store.getState())).toMatchObject({ status: "review", has_script: true });
    expect(loadingSeen).not.toContain(true); // no loading face over the work
    expect(balances).toEqual([4.8]);
  });

  it("a refused screenplay asks the service for nothing more", async () => {
    const { service, store } = await opened();
    const generating = generateScript(store);
    service.answer("drama.genScript", { ok: false });
    await generating;
    expect(service.count("drama.get")).toBe(1);
  });
});

describe("screenplay replies follow their episode", () => {
  it("drops a generated screenplay once another episode is open, but still reports a failure", async () => {
    const { service, store, alerts } = await opened();
    const first = generateScript(store);
    await flush();
    store.selectEpisode(1);
    await flush();
    expect(service.pending("drama.getScript")[0].args).toEqual([2]);
    service.answer("drama.genScript", { ok: true, script: "第一集的剧本" });
    await first;
    expect(store.getState()).toMatchObject({ scriptText: "", scriptGenerating: false });

    const second = generateScript(store);
    store.selectEpisode(0);
    service.pending("drama.genScript")[0].answer({ ok: false });
    await second;
    expect(alerts).toEqual(["剧本生成失败"]);
  });

  it("drops a late fetch for the episode left", async () => {
    const { service, store } = await opened();
    actions.clickTab(store, "script");
    await flush();
    store.selectEpisode(1);
    await flush();
    const [forFirst, forSecond] = service.pending("drama.getScript");
    forSecond.answer({ ok: true, script: "二" });
    await flush();
    forFirst.answer({ ok: true, script: "一" });
    await flush();
    expect(store.getState().scriptText).toBe("二");
  });

  it("a click on the open episode row only resets the shot selection", async () => {
    const { service, store } = await opened();
    store.setScriptText("x");
    store.selectShot(2);
    store.selectEpisode(0);
    expect(store.getState()).toMatchObject({ scriptText: "x", selectedShotIndex: 0 });
    expect(service.count("drama.getScript")).toBe(0);
  });
});

describe("busy flags and messages", () => {
  it.each([
    ["generateScript", generateScript, "drama.genScript", "剧本生成失败", "scriptGenerating"],
    ["splitIntoShots", splitIntoShots, "drama.splitToShots", "切分镜失败", "splitting"],
    ["suggestSynopsis", suggestSynopsis, "drama.suggestEpisode", "续写失败", "suggesting"],
    ["submitEpisode", submitEpisode, "drama.addEpisode", "加集失败", "addingEpisode"],
  ] as const)("%s", async (_name, action, op, fallback, flag) => {
    const { service, store, alerts } = await opened();
    setSynopsis(store, "x");
    const cases = [
      [{ ok: false, error: "余额不足" }, "余额不足"],
      [{ ok: false }, fallback],
      [{ ok: false, error: { code: 500 } as never }, fallback], // no text to show
      [new TypeError("Failed to fetch"), "连接失败:Failed to fetch"],
    ] as const;
    for (const [reply, message] of cases) {
      const run = action(store);
      await flush();
      expect(store.getState()[flag]).toBe(true);
      if (reply instanceof Error) service.fail(op, reply);
      else service.answer(op, reply);
      await run;
      expect(store.getState()[flag]).toBe(false);
      expect(alerts.pop()).toBe(message);
    }
    expect(store.getState().synopsisText).toBe("x");
  });
});

describe("adding an episode", () => {
  it("ignores a blank synopsis", async () => {
    const { service, store } = await opened();
    openAddDialog(store);
    setSynopsis(store, "  \u3000 ");
    await submitEpisode(store);
    expect(service.count("drama.addEpisode")).toBe(0);
    expect(store.getState().addDialogOpen).toBe(true);
  });

  it("adds, reloads and opens the new episode on the board, keeping the shot selection", async () => {
    const { service, store } = await opened();
    openAddDialog(store);
    setSynopsis(store, "  她回来了 ");
    store.selectShot(2);
    const submit = submitEpisode(store);
    closeAddDialog(store); // not while adding
    expect(store.getState()).toMatchObject({ addDialogOpen: true, addingEpisode: true });
    service.answer("drama.addEpisode", { ok: true });
    await flush();
    expect(service.calls.find((c) => c.op === "drama.addEpisode")?.args).toEqual([9, "她回来了"]);
    const third = { id: 3, episode_no: 3, status: "review" };
    service.answer("drama.get", { ok: true, drama: { id: 9, episodes: [...episodes, third] } });
    await submit;
    expect(store.getState()).toMatchObject({
      addDialogOpen: false,
      addingEpisode: false,
      synopsisText: "",
      selectedEpisodeIndex: 2,
      selectedShotIndex: 2,
      currentView: "board",
    });
  });

  it("keeps the dialog and its text on a refusal", async () => {
    const { service, store, alerts } = await opened();
    openAddDialog(store);
    setSynopsis(store, "一句话");
    const submit = submitEpisode(store);
    service.answer("drama.addEpisode", { ok: false });
    await submit;
    expect(alerts).toEqual(["加集失败"]);
    expect(store.getState()).toMatchObject({ addDialogOpen: true, synopsisText: "一句话" });
  });

  it("replaces the typed text with a suggestion, even after the dialog closed", async () => {
    const { service, store } = await opened();
    openAddDialog(store);
    setSynopsis(store, "我写的");
    const suggest = suggestSynopsis(store);
    closeAddDialog(store);
    service.answer("drama.suggestEpisode", { ok: true, synopsis: "AI 写的" });
    await suggest;
    expect(store.getState()).toMatchObject({ synopsisText: "AI 写的", addDialogOpen: false });
  });
});
