// An episode's screenplay driven through its intents with fake time, a scripted
// service and an in-memory draft store: what sends a failed text again, what a
// draft that cannot be written shows, how a save without an answer recovers,
// which answer may settle which text, and the previous version kept before a
// service answer replaces what the person had.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { editing, memoryDrafts, NOW, SCRIPT_EPISODES } from "../../../testing/scriptFixture";
import { createWorkspaceStore } from "../../../testing/storeFixture";
import { scriptedApi } from "../../../testing/scriptedApi";
import { browserClock } from "../../../core/polls";
import {
  editScript,
  generateScript,
  loadScript,
  restorePreviousScript,
  saveScriptOnBlur,
} from "../screenplay";
import { notSavedMessage, unsavedNoteText } from "../scriptNotes";
import { DRAFT_DELAY_MS } from "./episodeScreenplay";
import { previousName } from "./episodeFiles";
import { RETRY_MS, SLOW_SAVE_MS } from "./saving";

type Editing = Awaited<ReturnType<typeof editing>>;

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

/** Types `text` in the editor and leaves it; the save is out afterwards. */
async function typeAndBlur(t: Editing, text: string) {
  editScript(t.store, text);
  void saveScriptOnBlur(t.store);
  await t.flush();
}

describe("a failed text is sent again", () => {
  const reopen = async (t: Editing) => {
    t.store.selectEpisode(1);
    t.store.selectEpisode(0);
    await t.flush();
    const fetch = t.service.pending("drama.getScript").find((c) => c.args[0] === 1);
    fetch?.answer({ ok: true, script: "原稿" });
    await t.flush();
  };
  it.each([
    ["on the next blur", async (t: Editing) => void saveScriptOnBlur(t.store)],
    ["when its episode is opened again", reopen],
    ["by the timer", () => vi.advanceTimersByTimeAsync(RETRY_MS)],
    ["before the program ends", async (t: Editing) => void t.quitHandlers[0]()],
  ])("%s, once, and the draft goes with its answer", async (_trigger, trigger) => {
    const t = await editing();
    await typeAndBlur(t, "改过的一行");
    t.service.answer("drama.saveScript", { ok: false, error: "服务繁忙" });
    await t.flush();
    expect(t.alerts).toEqual([notSavedMessage("第1集 重生", "服务繁忙")]);
    expect(t.service.pending("drama.saveScript")).toEqual([]);

    await trigger(t);
    await t.flush();
    expect(t.service.pending("drama.saveScript").map((c) => c.args)).toEqual([[1, "改过的一行"]]);
    expect(t.drafts.files.get("1")?.text).toBe("改过的一行");
    t.service.answer("drama.saveScript", { ok: true });
    await t.flush();
    expect(t.drafts.files.has("1")).toBe(false);
    expect(t.store.getState().scriptNotes).toEqual({});
    await vi.advanceTimersByTimeAsync(RETRY_MS * 3);
    expect(t.saves()).toHaveLength(2);
    expect(t.alerts).toHaveLength(1);
  });

  it.each([
    ["failed before", true],
    ["still out when", false],
  ])("not by the timer once the workspace is left: a save %s leaving", async (_c, before) => {
    const t = await editing();
    await typeAndBlur(t, "离开前写的");
    const fail = () => t.service.fail("drama.saveScript", new TypeError("Load failed"));
    if (before) fail();
    await t.flush();
    t.store.leave();
    if (!before) fail();
    await vi.advanceTimersByTimeAsync(RETRY_MS * 3);
    expect(t.saves()).toHaveLength(1);
    expect(vi.getTimerCount()).toBe(0);
    expect(t.drafts.files.get("1")?.text).toBe("离开前写的"); // kept for the next opening
  });
});

describe("a draft that cannot be written", () => {
  it("is said over the editor until a write succeeds", async () => {
    const t = await editing();
    t.drafts.disk.failing = true;
    editScript(t.store, "写不进磁盘的");
    await vi.advanceTimersByTimeAsync(DRAFT_DELAY_MS);
    const note = t.store.getState().scriptNotes["1"];
    expect(note).toMatchObject({ unwritten: true, failed: false });
    expect(unsavedNoteText(note!)).toMatch(/修改没能写入本机草稿,程序意外退出时会丢失/);

    t.drafts.disk.failing = false;
    editScript(t.store, "写不进磁盘的,现在能了");
    await vi.advanceTimersByTimeAsync(DRAFT_DELAY_MS);
    expect(t.store.getState().scriptNotes["1"]?.unwritten).toBeUndefined();
    expect(t.drafts.files.get("1")?.text).toBe("写不进磁盘的,现在能了");
  });

  it("and a save that fails too: both are said in one note", async () => {
    const t = await editing();
    t.drafts.disk.failing = true;
    await typeAndBlur(t, "两头都没保存");
    t.service.fail("drama.saveScript", new TypeError("Load failed"));
    await t.flush();
    const note = t.store.getState().scriptNotes["1"]!;
    expect(note).toMatchObject({ failed: true, unwritten: true });
    expect(unsavedNoteText(note)).toMatch(/^本集剧本没有保存到服务端,.*也没能写入本机草稿/);
  });

  it("is not said outside the shell, where there is no disk to write to", async () => {
    const t = await editing({ outsideShell: true });
    editScript(t.store, "浏览器里写的");
    await vi.advanceTimersByTimeAsync(DRAFT_DELAY_MS);
    expect(t.store.getState().scriptNotes["1"]).toEqual({
      since: NOW,
      failed: false,
      restored: false,
    });
  });
});

describe("a save without an answer", () => {
  // Each way out of the hang, and what the service has been sent by then.
  it.each([
    [
      "the wait ends and the text goes again",
      () => vi.advanceTimersByTimeAsync(RETRY_MS),
      [[1, "没有应答的"]],
    ],
    [
      "the next blur sends the newer text at once",
      (t: Editing) => typeAndBlur(t, "没有应答的,又加一句"),
      [[1, "没有应答的,又加一句"]],
    ],
  ])("does not hold later saves back: %s", async (_case, recover, resent) => {
    const t = await editing();
    await typeAndBlur(t, "没有应答的");
    await vi.advanceTimersByTimeAsync(SLOW_SAVE_MS);
    expect(t.alerts).toEqual([notSavedMessage("第1集 重生", "服务端没有应答")]);

    await recover(t);
    const hung = t.service.pending("drama.saveScript")[0];
    expect(t.saves().slice(1)).toEqual(resent);
    // One save waited for at a time: a blur while the new one is out sends nothing more.
    void saveScriptOnBlur(t.store);
    await t.flush();
    expect(t.saves().slice(1)).toEqual(resent);

    t.service.pending("drama.saveScript")[1].answer({ ok: true });
    await t.flush();
    const newest = resent[resent.length - 1][1];
    expect(t.store.getState()).toMatchObject({ scriptText: newest, scriptNotes: {} });
    expect(t.drafts.files.has("1")).toBe(false);
    expect(hung.settled).toBe(false); // still out, no longer in the way
    expect(t.alerts).toHaveLength(1);
  });

  it("answered late with a failure says nothing more and sends nothing", async () => {
    const t = await editing();
    await typeAndBlur(t, "迟到的拒绝");
    await vi.advanceTimersByTimeAsync(SLOW_SAVE_MS);
    t.service.answer("drama.saveScript", { ok: false, error: "太迟了" });
    await t.flush();
    expect(t.alerts).toHaveLength(1);
    expect(t.saves()).toHaveLength(1);
    expect(t.store.getState().scriptNotes["1"]?.failed).toBe(true);
  });

  it("is waited for by a fetch only until it is given up", async () => {
    const t = await editing();
    await typeAndBlur(t, "挡住了载入");
    const load = loadScript(t.store);
    await t.flush();
    expect(t.service.count("drama.getScript")).toBe(1); // the one of the opening
    await vi.advanceTimersByTimeAsync(SLOW_SAVE_MS);
    expect(t.service.pending("drama.getScript")).toHaveLength(1);
    t.service.answer("drama.getScript", { ok: true, script: "原稿" });
    await load;
    expect(t.store.getState().scriptText).toBe("挡住了载入"); // the unsaved text wins
  });
});

describe("answers in the wrong order", () => {
  it("a late answer never settles the newer text: the newest is sent again", async () => {
    const t = await editing();
    await typeAndBlur(t, "旧的一版");
    await vi.advanceTimersByTimeAsync(SLOW_SAVE_MS);
    await typeAndBlur(t, "新的一版");
    const [old, newer] = t.service.pending("drama.saveScript");
    newer.answer({ ok: true });
    await t.flush();
    expect(t.drafts.files.has("1")).toBe(false);

    // The old save may have reached the service after the new one.
    old.answer({ ok: true });
    await t.flush();
    expect(t.saves()).toEqual([
      [1, "旧的一版"],
      [1, "新的一版"],
      [1, "新的一版"],
    ]);
    expect(t.store.getState().scriptText).toBe("新的一版");
    expect(t.drafts.files.get("1")?.text).toBe("新的一版");
    t.service.answer("drama.saveScript", { ok: true });
    await t.flush();
    expect(t.drafts.files.has("1")).toBe(false);
    expect(t.store.getState().scriptNotes).toEqual({});
  });

  it("a regenerate goes only after the save out, which cannot land over the new text then", async () => {
    const t = await editing();
    await typeAndBlur(t, "刚写完就重写");
    const run = generateScript(t.store);
    await t.flush();
    expect(t.service.count("drama.genScript")).toBe(0);
    t.service.answer("drama.saveScript", { ok: true });
    await t.flush();
    t.service.answer("drama.genScript", { ok: true, script: "AI 写的" });
    await run;
    expect(t.store.getState().scriptText).toBe("AI 写的");
    expect(t.drafts.files.get(previousName(1))?.text).toBe("刚写完就重写");
  });

  it("a late answer of the same text stores it and asks for nothing more", async () => {
    const t = await editing();
    await typeAndBlur(t, "同一版");
    await vi.advanceTimersByTimeAsync(SLOW_SAVE_MS);
    t.service.answer("drama.saveScript", { ok: true });
    await t.flush();
    expect(t.store.getState().scriptNotes).toEqual({});
    expect(t.drafts.files.size).toBe(0);
    await vi.advanceTimersByTimeAsync(RETRY_MS * 2);
    expect(t.saves()).toHaveLength(1);
  });
});

describe("the previous version", () => {
  async function regenerate(t: Editing, script: string) {
    const run = generateScript(t.store);
    t.service.answer("drama.genScript", { ok: true, script });
    await run;
    await t.flush();
  }

  it.each([
    ["unsaved edits", false],
    ["edits the service already holds", true],
  ])(
    "of %s is kept on disk before a regenerate, and restored with a free save",
    async (_c, saved) => {
      const t = await editing();
      editScript(t.store, "我改过的台词");
      if (saved) {
        void saveScriptOnBlur(t.store);
        await t.flush();
        t.service.answer("drama.saveScript", { ok: true });
      }
      await t.flush();
      await regenerate(t, "AI 新写的");
      expect(t.store.getState().scriptText).toBe("AI 新写的");
      expect(t.drafts.files.get(previousName(1))?.text).toBe("我改过的台词");
      expect(t.drafts.files.has("1")).toBe(false);
      expect(t.store.getState().previousScripts).toEqual({ "1": { since: NOW } });

      const savesBefore = t.saves().length;
      restorePreviousScript(t.store);
      await t.flush();
      expect(t.store.getState()).toMatchObject({ scriptText: "我改过的台词", previousScripts: {} });
      expect(t.saves().slice(savesBefore)).toEqual([[1, "我改过的台词"]]);
      expect(t.service.count("drama.genScript")).toBe(1); // nothing charged again
      expect(t.drafts.files.has(previousName(1))).toBe(false);
      expect(t.drafts.files.get("1")?.text).toBe("我改过的台词"); // until the service has it
      t.service.answer("drama.saveScript", { ok: true });
      await t.flush();
      expect(t.drafts.files.size).toBe(0);
    },
  );

  it("is offered until the next edit, which drops it from disk", async () => {
    const t = await editing();
    editScript(t.store, "我的版本");
    await regenerate(t, "AI 版本");
    editScript(t.store, "AI 版本,改一个字");
    await t.flush();
    expect(t.store.getState().previousScripts).toEqual({});
    expect(t.drafts.files.has(previousName(1))).toBe(false);
  });

  it("stays the person's through a second regenerate", async () => {
    const t = await editing();
    editScript(t.store, "我的版本");
    await regenerate(t, "AI 第一版");
    await regenerate(t, "AI 第二版");
    expect(t.drafts.files.get(previousName(1))?.text).toBe("我的版本");
    restorePreviousScript(t.store);
    expect(t.store.getState().scriptText).toBe("我的版本");
  });

  it("is offered again with its time at the next opening, from disk", async () => {
    const earlier = NOW - 3600_000;
    const drafts = memoryDrafts({ [previousName(1)]: { text: "昨天的版本", savedAt: earlier } });
    const t = await editing({ drafts, served: "服务端的新版本" });
    expect(t.store.getState().previousScripts).toEqual({ "1": { since: earlier } });
    expect(t.store.getState().scriptText).toBe("服务端的新版本");
    restorePreviousScript(t.store);
    await t.flush();
    expect(t.saves()).toEqual([[1, "昨天的版本"]]);
  });

  it("that could not be written leaves the draft on disk, so nothing is lost", async () => {
    const t = await editing();
    editScript(t.store, "只在草稿里的");
    await vi.advanceTimersByTimeAsync(DRAFT_DELAY_MS);
    t.drafts.disk.failing = true;
    await regenerate(t, "AI 新写的");
    expect(t.drafts.files.get("1")?.text).toBe("只在草稿里的");
    expect(t.store.getState().previousScripts["1"]).toEqual({ since: NOW }); // offered all the same
  });

  it("is kept when a fetch brings another text than the one typed and stored here", async () => {
    const t = await editing();
    await typeAndBlur(t, "在这里写好并保存的");
    t.service.answer("drama.saveScript", { ok: true });
    await t.flush();
    const load = loadScript(t.store);
    await t.flush();
    t.service.answer("drama.getScript", { ok: true, script: "别处改过的" });
    await load;
    expect(t.store.getState().scriptText).toBe("别处改过的");
    expect(t.drafts.files.get(previousName(1))?.text).toBe("在这里写好并保存的");
  });

  it("is not made of a text the service gave and nobody typed", async () => {
    const service = scriptedApi();
    const drafts = memoryDrafts();
    const store = createWorkspaceStore({
      id: 9,
      api: service.api,
      clock: browserClock,
      onBalance: () => {},
      drafts: drafts.storage,
    });
    store.open();
    service.answer("drama.get", { ok: true, drama: { id: 9, episodes: SCRIPT_EPISODES } });
    await vi.advanceTimersByTimeAsync(0);
    store.setView("script");
    for (const script of ["第一次载入", "第二次载入"]) {
      const load = loadScript(store);
      await vi.advanceTimersByTimeAsync(0);
      service.answer("drama.getScript", { ok: true, script });
      await load;
    }
    expect(store.getState().scriptText).toBe("第二次载入");
    expect(store.getState().previousScripts).toEqual({});
    expect(drafts.files.size).toBe(0);
  });
});
