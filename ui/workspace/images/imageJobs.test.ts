import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Envelope } from "../../core/api";
import { RequestFailure } from "../../core/network";
import { TICK_WAIT_MS } from "../../core/polls";
import { scriptedApi, type ScriptedReply } from "../../testing/scriptedApi";
import { createWorkspaceStore } from "../../testing/storeFixture";
import type { CharacterRecord, DramaRecord, ShotRecord } from "../model/records";
import { extractCharacters, loadCharacters } from "../people/characters";
import {
  IMAGE_POLL_MS,
  portraitTaskId,
  startAllImages,
  startPortrait,
  startShotImage,
} from "./imageJobs";

const shot3: ShotRecord = { shot_id: "s3", shot_no: 3, dialogue: "林晚：走吧" };
const shot4: ShotRecord = { shot_id: "s4", shot_no: 4 };
const drama: DramaRecord = {
  id: 1,
  title: "剧",
  episodes: [{ id: 10, status: "review", shots: [shot3, shot4] }],
};
const lin: CharacterRecord = { id: 7, name: "林晚" };
const gu: CharacterRecord = { id: 8, name: "顾沉", image: "/media/gu.png" };

// A promise stands for an answer that arrives when the test resolves it.
type Reply = ScriptedReply;

const OPERATIONS: Record<string, string> = {
  get: "drama.get",
  genImage: "drama.genImage",
  imageStatus: "drama.imageStatus",
  genAllImages: "drama.genAllImages",
  characters: "drama.characters",
  genCharacters: "drama.genCharacters",
  genCharImage: "drama.genCharImage",
  charImageStatus: "drama.charImageStatus",
  balance: "auth.balance",
};

/** Scripted service: each operation answers from its queue (the last answer repeats). */
async function setup() {
  const service = scriptedApi();
  const queues = new Map<string, Reply[]>();
  const script = (op: string, ...replies: Reply[]) => queues.set(op, replies);
  for (const [op, name] of Object.entries(OPERATIONS)) {
    service.auto(name, () => {
      const queue = queues.get(op) ?? [{ ok: true }];
      return queue.length > 1 ? queue.shift()! : queue[0];
    });
  }
  const onBalance = vi.fn();
  const alert = vi.fn();
  const store = createWorkspaceStore({ id: 1, api: service.api, onBalance, alert });
  script("get", { ok: true, drama });
  await store.loadDrama();
  store.setCharacters([lin, gu], {});
  script("balance", { ok: true, balance_yuan: 4.68 });
  // Poll periods, then the task a finished poll leaves behind (the balance request) and its answer.
  const tick = async (n = 1) => {
    await vi.advanceTimersByTimeAsync(n * IMAGE_POLL_MS);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(0);
  };
  const count = (op: string) => service.count(OPERATIONS[op]);
  return { store, service, script, count, onBalance, alert, tick, state: () => store.getState() };
}

type Setup = Awaited<ReturnType<typeof setup>>;

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

const network = new Error("Failed to fetch");

// The same life for a shot image and a portrait: how each event leaves the
// image entry, the task entry, the poll and the balance.
const subjects = [
  {
    subject: "shot",
    start: (t: Setup) => startShotImage(t.store, shot3),
    startOp: "genImage",
    statusOp: "imageStatus",
    key: "s3",
    taskId: "s3",
    images: (t: Setup) => t.state().shotImages,
    reload: async (t: Setup) => {
      t.script("get", { ok: true, drama });
      await t.store.loadDrama();
    },
  },
  {
    subject: "portrait",
    start: (t: Setup) => startPortrait(t.store, 7),
    startOp: "genCharImage",
    statusOp: "charImageStatus",
    key: "7",
    taskId: "c7",
    images: (t: Setup) => t.state().portraits,
    reload: async (t: Setup) => {
      t.script("characters", { ok: true, characters: [lin, gu] });
      await loadCharacters(t.store);
    },
  },
];

const lives = [
  {
    event: "start, service still working",
    startReply: { ok: true } as Reply,
    statuses: [{ status: "running" }] as Reply[],
    ticks: 1,
    image: { status: "generating" },
    task: "run",
    polling: true,
    balance: false,
  },
  {
    event: "start failing without reaching the service",
    startReply: new RequestFailure("unreachable"),
    statuses: [],
    ticks: 2,
    image: { status: "failed" },
    task: "fail",
    polling: false,
    balance: false,
    alert: "没有开始生成:连不上服务,请检查网络",
  },
  {
    event: "start unanswered, the service had begun: its status is followed",
    startReply: new RequestFailure("timeout", 15_000),
    statuses: [{ status: "generating" }, { status: "done", image: "/media/late.png" }],
    ticks: 1,
    image: { status: "done", image: "/media/late.png" },
    task: "done",
    polling: false,
    balance: true,
  },
  {
    event: "start cut off, the service had not begun",
    startReply: new RequestFailure("broken"),
    statuses: [{ status: "none" }],
    ticks: 0,
    image: { status: "failed" },
    task: "fail",
    polling: false,
    balance: false,
    alert: "没有开始生成:连接中途断了,应答没有收完",
  },
  {
    event: "start and first status unanswered, then the status shows nothing begun",
    startReply: new RequestFailure("timeout", 15_000),
    statuses: [new RequestFailure("timeout", 15_000), { status: "none" }],
    ticks: 1,
    image: { status: "failed" },
    task: "fail",
    polling: false,
    balance: false,
    alert: "没有开始生成:服务 15 秒内没有回应",
  },
  {
    event: "start unanswered, the status still unanswered: the poll asks on",
    startReply: new RequestFailure("notService"),
    statuses: [network],
    ticks: 3,
    image: { status: "generating" },
    task: "run",
    polling: true,
    balance: false,
  },
  {
    event: "poll answers done with an image",
    startReply: { ok: true },
    statuses: [{ status: "done", image: "/media/new.png" }],
    ticks: 1,
    image: { status: "done", image: "/media/new.png" },
    task: "done",
    polling: false,
    balance: true,
  },
  {
    event: "done without an image, then a lost tick, then done",
    startReply: { ok: true },
    statuses: [{ status: "done" }, network, { status: "done", image: "/media/b.png" }],
    ticks: 2,
    image: { status: "generating" },
    task: "run",
    polling: true,
    balance: false,
  },
  {
    event: "poll answers failed",
    startReply: { ok: true },
    statuses: [{ ok: false, status: "failed" }],
    ticks: 3,
    image: { status: "failed" },
    task: "fail",
    polling: false,
    balance: false,
  },
];

describe.each(subjects)("$subject image state", (subject) => {
  it.each(lives)("$event", async (life) => {
    const t = await setup();
    t.script(subject.startOp, life.startReply);
    t.script(subject.statusOp, ...life.statuses);
    const started = subject.start(t);
    expect(subject.images(t)[subject.key]).toEqual({ status: "generating" });
    await started;
    await t.tick(life.ticks);

    expect(subject.images(t)[subject.key]).toEqual(life.image);
    expect(t.state().tasks[0]).toMatchObject({ id: subject.taskId, state: life.task });
    expect(t.store.hasPoll(subject.taskId)).toBe(life.polling);
    expect(t.onBalance).toHaveBeenCalledTimes(life.balance ? 1 : 0);
    if (life.balance) expect(t.onBalance).toHaveBeenCalledWith(4.68);
    // Whatever became of the start, it is never sent again: that would charge twice.
    expect(t.count(subject.startOp)).toBe(1);
    const alert = (life as { alert?: string }).alert;
    if (alert) expect(t.alert).toHaveBeenCalledWith(expect.stringContaining(alert));
    else expect(t.alert).not.toHaveBeenCalled();
    // A finished poll sends nothing more.
    const sent = t.count(subject.statusOp);
    await t.tick(3);
    expect(t.count(subject.statusOp) > sent).toBe(life.polling);
  });

  it("a status request that never ends is given up at its wait: one request per period", async () => {
    const t = await setup();
    const signals: AbortSignal[] = [];
    let hang = true;
    // The first status request never settles, as a body cut by a reset may not.
    const scripted = (_id: unknown, options?: { signal?: AbortSignal }) => {
      if (options?.signal) signals.push(options.signal);
      if (hang) {
        hang = false;
        return new Promise<Envelope>(() => {});
      }
      return Promise.resolve({ status: "generating" });
    };
    t.script(subject.statusOp, { status: "generating" });
    t.service.auto(OPERATIONS[subject.statusOp], scripted as (...args: unknown[]) => Reply);
    await subject.start(t);
    const sentBy: number[] = [];
    for (let period = 1; period <= 6; period++) {
      await vi.advanceTimersByTimeAsync(IMAGE_POLL_MS);
      sentBy.push(t.count(subject.statusOp));
    }
    // Never two in one period, never one while another is out, and the hung one aborted.
    const perPeriod = sentBy.map((n, i) => n - (sentBy[i - 1] ?? 0));
    expect(Math.max(...perPeriod)).toBe(1);
    expect(signals[0].aborted).toBe(true);
    const resumedAt = Math.ceil((IMAGE_POLL_MS + TICK_WAIT_MS) / IMAGE_POLL_MS);
    expect(perPeriod.slice(resumedAt)).toEqual(perPeriod.slice(resumedAt).map(() => 1));
    expect(t.store.hasPoll(subject.taskId)).toBe(true);
    t.script(subject.statusOp, { status: "done", image: "/media/after.png" });
    t.service.auto(OPERATIONS[subject.statusOp], () => ({
      status: "done",
      image: "/media/after.png",
    }));
    await t.tick(1);
    expect(subject.images(t)[subject.key]).toEqual({ status: "done", image: "/media/after.png" });
  });

  it("a reload rebuilding the map while the poll runs: the poll sets the entry again", async () => {
    const t = await setup();
    t.script(subject.statusOp, { status: "running" }, { status: "done", image: "/media/c.png" });
    await subject.start(t);
    await t.tick(1);
    // The records carry no image for it, so the rebuilt map has no entry.
    await subject.reload(t);
    expect(subject.images(t)[subject.key]).toBeUndefined();
    expect(t.store.hasPoll(subject.taskId)).toBe(true);
    await t.tick(1);
    expect(subject.images(t)[subject.key]).toEqual({ status: "done", image: "/media/c.png" });
    expect(t.state().tasks[0]).toMatchObject({ id: subject.taskId, state: "done" });
  });

  it("starting again stops the earlier poll at once: it never reports on the old image", async () => {
    const t = await setup();
    t.script(subject.statusOp, { status: "done", image: "/media/old.png" });
    await subject.start(t);
    let answerStart = (_reply: Envelope) => {};
    t.script(subject.startOp, new Promise<Envelope>((resolve) => (answerStart = resolve)));
    const restarted = subject.start(t);
    await t.tick(2);
    expect(t.count(subject.statusOp)).toBe(0);
    expect(subject.images(t)[subject.key]).toEqual({ status: "generating" });

    t.script(subject.statusOp, { status: "done", image: "/media/new.png" });
    answerStart({ ok: true });
    await restarted;
    expect(t.store.pollTimers).toEqual([subject.taskId]);
    await t.tick(1);
    expect(t.count(subject.statusOp)).toBe(1);
    expect(subject.images(t)[subject.key]).toEqual({ status: "done", image: "/media/new.png" });
  });
});

describe.each([
  { subject: "shot", op: "genImage", fallback: "出图失败" },
  { subject: "portrait", op: "genCharImage", fallback: "人设图生成失败" },
])("a refused $subject start", ({ subject, op, fallback }) => {
  const start = (t: Setup) =>
    subject === "shot" ? startShotImage(t.store, shot3) : startPortrait(t.store, 7);
  it.each([
    [{ ok: false, error: "余额不足" }, "余额不足"],
    [{ ok: false }, fallback],
  ])("%o: the message, a failed image and entry, no poll", async (reply, message) => {
    const t = await setup();
    t.script(op, reply);
    await start(t);
    expect(t.alert).toHaveBeenCalledWith(message);
    const images = subject === "shot" ? t.state().shotImages : t.state().portraits;
    expect(Object.values(images)).toEqual([{ status: "failed" }]);
    expect(t.state().tasks[0].state).toBe("fail");
    expect(t.store.pollTimers).toEqual([]);
  });
});

describe("two polls finishing together", () => {
  it("each lands on the latest map, neither undoes the other", async () => {
    const t = await setup();
    t.script("imageStatus", { status: "done", image: "/media/x.png" });
    await startShotImage(t.store, shot3);
    await startShotImage(t.store, shot4);
    await t.tick(1);
    expect(t.state().shotImages).toEqual({
      s3: { status: "done", image: "/media/x.png" },
      s4: { status: "done", image: "/media/x.png" },
    });
    expect(t.state().tasks.map((task) => task.state)).toEqual(["done", "done"]);
  });
});

describe("startShotImage", () => {
  it("puts a new running entry at the head, keeping older ones of the shot, and opens the dock", async () => {
    const t = await setup();
    t.script("imageStatus", { status: "failed" });
    await startShotImage(t.store, shot3);
    await t.tick(1);
    await startShotImage(t.store, shot3);
    expect(t.state().tasks).toEqual([
      { id: "s3", title: "镜头 3 — 分镜图", state: "run" },
      { id: "s3", title: "镜头 3 — 分镜图", state: "fail" },
    ]);
    expect(t.state().dockOpen).toBe(true);
  });
});

describe("startAllImages", () => {
  it.each([
    ["count 0", { ok: true, count: 0, shot_ids: [] }, "所有分镜都已出图"],
    ["a refusal with a text", { ok: false, error: "余额不足" }, "余额不足"],
    ["a refusal without a text", { ok: false }, "批量出图失败"],
    ["no connection", new RequestFailure("unreachable"), "批量出图失败:连不上服务,请检查网络"],
  ] as [string, Reply, string][])(
    "%s: a message and nothing else",
    async (_case, reply, message) => {
      const t = await setup();
      t.script("genAllImages", reply);
      await startAllImages(t.store);
      expect(t.alert).toHaveBeenCalledWith(message);
      expect(t.state().tasks).toEqual([]);
      expect(t.state().dockOpen).toBe(false);
      expect(t.store.pollTimers).toEqual([]);
    },
  );

  it("without an answer, follows the shots the service is drawing and starts none again", async () => {
    const t = await setup();
    t.script("genAllImages", new RequestFailure("timeout", 15_000));
    // The service got the request: one shot is being drawn, the other had its image already.
    const drawing = {
      ...drama,
      episodes: [{ ...drama.episodes![0], shots: [{ ...shot3, status: "generating" }, shot4] }],
    };
    t.script("get", { ok: true, drama: drawing });
    t.script("imageStatus", { status: "done", image: "/media/s3.png" });
    await startAllImages(t.store);
    expect(t.alert).toHaveBeenCalledWith(
      "批量出图没有收到回应:服务 15 秒内没有回应。服务已开始的分镜图会照常显示进度",
    );
    expect(t.state().tasks.map((task) => [task.id, task.state])).toEqual([["s3", "run"]]);
    expect(t.state().shotImages.s3).toEqual({ status: "generating" });
    await t.tick(1);
    expect(t.state().shotImages.s3).toEqual({ status: "done", image: "/media/s3.png" });
    expect(t.count("genAllImages")).toBe(1);
    expect(t.count("genImage")).toBe(0);
  });

  it("marks every listed key generating, the last one first in the dock, and polls each", async () => {
    const t = await setup();
    t.script("genAllImages", { ok: true, count: 3, shot_ids: ["s3", "elsewhere", "s4"] });
    await startAllImages(t.store);
    expect(t.state().tasks.map((task) => [task.id, task.title])).toEqual([
      ["s4", "镜头 4 — 分镜图"],
      ["elsewhere", "镜头  — 分镜图"],
      ["s3", "镜头 3 — 分镜图"],
    ]);
    expect(Object.keys(t.state().shotImages).sort()).toEqual(["elsewhere", "s3", "s4"]);
    expect(t.state().dockOpen).toBe(true);
    expect(t.count("genImage")).toBe(0);
    expect(t.store.pollTimers.sort()).toEqual(["elsewhere", "s3", "s4"]);

    t.script("imageStatus", { status: "done", image: "/media/all.png" });
    await t.tick(1);
    expect(t.count("imageStatus")).toBe(3);
    expect(t.state().tasks.every((task) => task.state === "done")).toBe(true);
  });
});

describe("portrait task entries", () => {
  it("one entry per character, moved to the head on a new start; the dock stays closed", async () => {
    const t = await setup();
    t.script("charImageStatus", { status: "failed" });
    await startPortrait(t.store, 7);
    await startPortrait(t.store, 8);
    await t.tick(1);
    await startPortrait(t.store, 7);
    expect(t.state().tasks).toEqual([
      { id: "c7", title: "林晚 — 人设图", state: "run" },
      { id: "c8", title: "顾沉 — 人设图", state: "fail" },
    ]);
    expect(t.state().dockOpen).toBe(false);
  });

  it("a character missing from the list is titled 角色", async () => {
    const t = await setup();
    await startPortrait(t.store, 99);
    expect(t.state().tasks[0]).toMatchObject({ id: portraitTaskId(99), title: "角色 — 人设图" });
  });
});

describe("character list", () => {
  it("a fetch replaces the list and rebuilds the portraits from the records", async () => {
    const t = await setup();
    t.store.setPortrait(7, { status: "generating" });
    t.script("characters", { ok: true, characters: [lin, gu] });
    await loadCharacters(t.store);
    expect(t.state().portraits).toEqual({ "8": { status: "done", image: "/media/gu.png" } });
  });

  it.each([
    ["a refusal", { ok: false, characters: [] } as Reply],
    ["no answer", network],
  ])("%s leaves everything as it was, silently", async (_case, reply) => {
    const t = await setup();
    t.script("characters", reply);
    await loadCharacters(t.store);
    expect(t.state().characterList).toEqual([lin, gu]);
    expect(t.alert).not.toHaveBeenCalled();
  });

  it.each([
    ["the service's text", { ok: false, error: "世界观为空" } as Reply, "世界观为空"],
    ["the fallback", { ok: false } as Reply, "人物生成失败"],
    ["no answer", network, "人物生成失败"],
  ])("extraction refused shows %s and clears the busy flag", async (_case, reply, message) => {
    const t = await setup();
    t.store.setCharacters([], {});
    t.script("genCharacters", reply);
    const running = extractCharacters(t.store);
    expect(t.state().extracting).toBe(true);
    await running;
    expect(t.alert).toHaveBeenCalledWith(message);
    expect(t.state()).toMatchObject({ extracting: false, characterList: [] });
  });
});
