// Nothing typed is lost: drafts on disk, the save queue and its retries,
// driven with fake time, a scripted service and an in-memory draft store.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { editing, memoryDrafts, NOW } from "../../testing/scriptFixture";
import type { scriptedApi } from "../../testing/scriptedApi";
import {
  discardDraft,
  editScript,
  loadScript,
  missingScriptFace,
  saveScriptOnBlur,
  splitIntoShots,
} from "./screenplay";
import { DRAFT_DELAY_MS } from "./keeping/episodeScreenplay";
import { RETRY_MS, SLOW_SAVE_MS } from "./keeping/saving";
import { notSavedMessage } from "./scriptNotes";

const flush = () => vi.advanceTimersByTimeAsync(0);

const saves = (service: ReturnType<typeof scriptedApi>) =>
  service.calls.filter((c) => c.op === "drama.saveScript").map((c) => c.args);

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("drafts on disk", () => {
  it("are written within the delay of a key, also while typing on, and dropped once that exact text is stored", async () => {
    const { service, store, drafts } = await editing();
    editScript(store, "原稿一");
    await vi.advanceTimersByTimeAsync(DRAFT_DELAY_MS - 1);
    expect(drafts.log).toEqual([]);
    editScript(store, "原稿一二");
    await vi.advanceTimersByTimeAsync(1);
    expect(drafts.files.get("1")?.text).toBe("原稿一二");
    editScript(store, "原稿一二三");
    await vi.advanceTimersByTimeAsync(DRAFT_DELAY_MS);
    expect(drafts.files.get("1")?.text).toBe("原稿一二三");

    void saveScriptOnBlur(store);
    editScript(store, "原稿一二三四"); // typed while the save is out
    await flush();
    service.answer("drama.saveScript", { ok: true });
    await flush();
    expect(drafts.files.get("1")?.text).not.toBe(undefined); // the newer text is not stored yet
    void saveScriptOnBlur(store);
    await flush();
    service.answer("drama.saveScript", { ok: true });
    await flush();
    expect(drafts.files.has("1")).toBe(false);
    expect(saves(service)).toEqual([
      [1, "原稿一二三"],
      [1, "原稿一二三四"],
    ]);
  });

  it("are never written for text the service already holds, nor for an emptied editor", async () => {
    const { store, drafts } = await editing();
    editScript(store, "原稿x");
    editScript(store, "原稿"); // typed back to what is stored
    editScript(store, "");
    await vi.advanceTimersByTimeAsync(DRAFT_DELAY_MS * 3);
    expect(drafts.log.filter((entry) => entry.startsWith("save"))).toEqual([]);
  });

  it("are written at once when the episode is left or the workspace closed", async () => {
    const { store, drafts } = await editing();
    editScript(store, "原稿改");
    store.selectEpisode(1);
    await flush();
    expect(drafts.files.get("1")?.text).toBe("原稿改");
    store.selectEpisode(0);
    editScript(store, "原稿再改");
    store.leave();
    await flush();
    expect(drafts.files.get("1")?.text).toBe("原稿再改");
  });
});

describe("a draft found when an episode opens", () => {
  it("that differs is shown in the editor with its time, saved on the next blur, or discarded", async () => {
    const drafts = memoryDrafts({ "1": { text: "崩溃前写的", savedAt: NOW - 60000 } });
    const { service, store } = await editing({ drafts });
    expect(store.getState()).toMatchObject({ scriptText: "崩溃前写的", scriptEditing: true });
    expect(store.getState().scriptNotes["1"]).toEqual({
      since: NOW - 60000,
      failed: false,
      restored: true,
    });
    expect(service.count("drama.saveScript")).toBe(0); // the person decides

    discardDraft(store);
    expect(store.getState().scriptText).toBe("原稿");
    expect(store.getState().scriptNotes).toEqual({});
    await flush();
    expect(drafts.files.has("1")).toBe(false);
    service.answer("drama.getScript", { ok: true, script: "原稿" });
    await flush();
    expect(store.getState().scriptText).toBe("原稿");

    drafts.files.set("2", { text: "第二集草稿", savedAt: NOW });
    store.selectEpisode(1);
    await flush();
    service.answer("drama.getScript", { ok: true, script: "第二集原稿" });
    await flush();
    expect(store.getState().scriptText).toBe("第二集草稿");
    void saveScriptOnBlur(store);
    await flush();
    service.answer("drama.saveScript", { ok: true });
    await flush();
    expect(drafts.files.has("2")).toBe(false);
    expect(store.getState().scriptNotes).toEqual({});
  });

  it("that equals the service's text is dropped without a word", async () => {
    const drafts = memoryDrafts({ "1": { text: "原稿", savedAt: NOW } });
    const { store } = await editing({ drafts });
    await flush();
    expect(drafts.files.has("1")).toBe(false);
    expect(store.getState().scriptNotes).toEqual({});
  });
});

describe("a save that fails", () => {
  it.each([
    ["refused", { ok: false, error: "服务繁忙" }, "服务繁忙"],
    ["refused without a reason", { ok: false }, "服务端拒绝了保存"],
    ["unanswered", new TypeError("Load failed"), "连接失败:Load failed"],
  ] as const)(
    "%s: is said once, kept, and sent again on blur, by the retry and after recovery",
    async (_case, reply, reason) => {
      const { service, store, drafts, alerts } = await editing();
      const failSave = () =>
        reply instanceof Error
          ? service.fail("drama.saveScript", reply)
          : service.answer("drama.saveScript", reply);
      editScript(store, "新写的一行");
      void saveScriptOnBlur(store);
      await flush();
      expect(drafts.files.get("1")?.text).toBe("新写的一行"); // on disk before the answer
      failSave();
      await flush();
      expect(alerts).toEqual([notSavedMessage("第1集 重生", reason)]);
      expect(store.getState().scriptNotes["1"]).toMatchObject({ failed: true, since: NOW });

      void saveScriptOnBlur(store); // the next blur
      await flush();
      failSave();
      await vi.advanceTimersByTimeAsync(RETRY_MS); // the retry
      expect(service.pending("drama.saveScript")).toHaveLength(1);
      failSave();
      await flush();
      expect(alerts).toHaveLength(1); // said once, not at every try
      expect(drafts.files.get("1")?.text).toBe("新写的一行");

      await vi.advanceTimersByTimeAsync(RETRY_MS); // the service answers again
      service.answer("drama.saveScript", { ok: true });
      await flush();
      expect(saves(service)).toEqual(Array(4).fill([1, "新写的一行"]));
      expect(drafts.files.has("1")).toBe(false);
      expect(store.getState().scriptNotes).toEqual({});
      await vi.advanceTimersByTimeAsync(RETRY_MS * 3);
      expect(service.count("drama.saveScript")).toBe(4); // the retry has stopped
    },
  );

  it("without an answer for a while: said, kept, sent again, and dropped once the late answer stores it", async () => {
    const { service, store, drafts, alerts } = await editing();
    editScript(store, "慢慢保存");
    void saveScriptOnBlur(store);
    await vi.advanceTimersByTimeAsync(SLOW_SAVE_MS - 1);
    expect(alerts).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(alerts).toEqual([notSavedMessage("第1集 重生", "服务端没有应答")]);
    expect(store.getState().scriptNotes["1"]?.failed).toBe(true);
    await vi.advanceTimersByTimeAsync(RETRY_MS * 2);
    // The save still out no longer holds the text back: it went again after the wait.
    expect(saves(service)).toEqual([
      [1, "慢慢保存"],
      [1, "慢慢保存"],
    ]);
    service.answer("drama.saveScript", { ok: true }); // the first, late
    await flush();
    expect(store.getState().scriptNotes).toEqual({});
    expect(drafts.files.size).toBe(0);
    expect(alerts).toHaveLength(1);
  });

  it("answered after another episode is open: the text waits for its episode, shown and sent again there", async () => {
    const { service, store, drafts } = await editing();
    editScript(store, "第一集的新台词");
    void saveScriptOnBlur(store);
    store.selectEpisode(1);
    await flush();
    service.fail("drama.saveScript", new TypeError("Load failed"));
    await flush();
    service.answer("drama.getScript", { ok: true, script: "第二集原稿" });
    await flush();
    expect(store.getState().scriptText).toBe("第二集原稿");

    store.selectEpisode(0);
    expect(store.getState().scriptText).toBe("第一集的新台词"); // at once, not after a fetch
    await flush();
    service.answer("drama.getScript", { ok: true, script: "原稿" });
    await flush();
    expect(store.getState().scriptText).toBe("第一集的新台词");
    expect(service.pending("drama.saveScript")[0].args).toEqual([1, "第一集的新台词"]);
    service.answer("drama.saveScript", { ok: true });
    await flush();
    expect(drafts.files.size).toBe(0);
  });

  it("holds later fetches and splits in order behind it", async () => {
    const { service, store } = await editing();
    editScript(store, "甲");
    void saveScriptOnBlur(store);
    const split = splitIntoShots(store);
    await flush();
    expect(service.count("drama.splitToShots")).toBe(0);
    service.fail("drama.saveScript", new TypeError("Load failed"));
    await flush();
    service.answer("drama.splitToShots", { ok: false });
    await split;
  });
});

describe("the screenplay fetch", () => {
  it("that fails says so with a retry, never the no-screenplay face", async () => {
    const { service, store } = await editing();
    store.selectEpisode(1);
    expect(missingScriptFace(store.getState())).toBe("loading");
    await flush();
    service.fail("drama.getScript", new TypeError("Load failed"));
    await flush();
    expect(store.getState().scriptText).toBe("");
    expect(missingScriptFace(store.getState())).toBe("failed");
    const retry = loadScript(store);
    await flush();
    service.answer("drama.getScript", { ok: true, script: "第二集原稿" });
    await retry;
    expect(store.getState().scriptText).toBe("第二集原稿");
  });

  it("that fails still shows a draft kept on disk", async () => {
    const drafts = memoryDrafts();
    const { service, store } = await editing({ drafts });
    drafts.files.set("2", { text: "离线时写的", savedAt: NOW });
    store.selectEpisode(1);
    await flush();
    service.answer("drama.getScript", { ok: false });
    await flush();
    expect(store.getState()).toMatchObject({ scriptText: "离线时写的", scriptLoad: "idle" });
  });
});

describe("before the program ends", () => {
  it("the editor's unsaved text is sent and the shell waits for its answer", async () => {
    const { service, store, drafts, quitHandlers } = await editing();
    expect(quitHandlers).toHaveLength(1);
    editScript(store, "原稿没离开编辑器");
    let done = false;
    void Promise.resolve(quitHandlers[0]()).then(() => (done = true));
    await flush();
    expect(drafts.files.get("1")?.text).toBe("原稿没离开编辑器");
    expect(service.pending("drama.saveScript")[0].args).toEqual([1, "原稿没离开编辑器"]);
    expect(done).toBe(false);
    service.answer("drama.saveScript", { ok: true });
    await flush();
    expect(done).toBe(true);
    expect(drafts.files.size).toBe(0);
  });

  it("nothing unsaved answers at once; a left workspace no longer holds the program", async () => {
    const { service, store, quitHandlers } = await editing();
    await expect(Promise.resolve(quitHandlers[0]())).resolves.toBe(undefined);
    expect(service.count("drama.saveScript")).toBe(0);
    store.leave();
    expect(quitHandlers).toHaveLength(0);
  });
});

describe("keys typed right before a click", () => {
  it("the editor's own text is saved on blur, even when the store has not seen the last keys", async () => {
    const { service, store } = await editing();
    editScript(store, "原稿一");
    void saveScriptOnBlur(store, "原稿一二三");
    await flush();
    expect(service.pending("drama.saveScript")[0].args).toEqual([1, "原稿一二三"]);
    expect(store.getState().scriptText).toBe("原稿一二三");
  });
});
