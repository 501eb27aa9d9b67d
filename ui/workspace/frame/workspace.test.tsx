import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { scriptedApi } from "../../core/scriptedApi";
import { AddEpisodeDialog } from "../episodes/AddEpisodeDialog";
import { EpisodeTree } from "../episodes/EpisodeTree";
import type { DramaRecord } from "../model/records";
import type { WorkspaceStore } from "../model/store";
import { useWorkspace } from "../model/useWorkspace";
import { ScriptInspector } from "../script/ScriptInspector";
import { ScriptView } from "../script/ScriptView";
import { CommandPalette } from "./CommandPalette";
import { DramaWorkspace } from "./DramaWorkspace";
import { TaskDock } from "./TaskDock";
import { createWorkspaceStore } from "./wiring";

const DRAMA: DramaRecord = {
  id: 9,
  title: "重生之复仇千金",
  episodes: [
    { id: 1, episode_no: 1, title: "第1集 重生", status: "review", has_script: true, shots: [] },
    {
      id: 2,
      episode_no: 2,
      title: "第2集 交锋",
      status: "generating",
      shots: [{ shot_id: "s1", shot_no: 1, dialogue: "林晚：你终于来了" }],
    },
    { id: 3, episode_no: 3, status: "queued" },
    { id: 4, episode_no: 4, status: "pending" },
    { id: 5, episode_no: 5, status: "failed" },
  ],
};

/** A store already showing `drama`, with everything it sends scripted. */
async function storeShowing(drama: DramaRecord) {
  const service = scriptedApi();
  service.auto("drama.get", { ok: true, drama });
  const store = createWorkspaceStore({
    id: 9,
    api: service.api,
    onBalance: () => {},
    alert: () => {},
  });
  await store.loadDrama();
  return { store, service };
}

/** Renders `view` with the store's live state, as the frame does. */
function Live({ store, view }: { store: WorkspaceStore; view: typeof EpisodeTree }) {
  const state = useWorkspace(store);
  const View = view;
  return <View store={store} state={state} />;
}

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe("EpisodeTree", () => {
  it("shows progress, statuses, marks and the open episode's shots", async () => {
    const { store } = await storeShowing(DRAMA);
    store.update({ arrivedEpisodes: new Set(["1"]) });
    const { container } = render(<Live store={store} view={EpisodeTree} />);
    expect(container.querySelector(".td-badge")?.textContent).toBe("5 集");
    expect(container.querySelector(".ep-progress")?.textContent).toBe("⟳ AI 正在创作剧本 1/5 集…");
    const rows = [...container.querySelectorAll(".ep-row")].map((row) => [
      row.className,
      row.querySelector(".ep-title")?.textContent,
      row.lastElementChild?.className,
      row.lastElementChild?.textContent,
    ]);
    expect(rows).toEqual([
      ["ep-row open just-arrived", "重生", "ep-count", "0"],
      ["ep-row gen", "交锋", "ep-state gen", "⟳"],
      ["ep-row queued", "第 3 集", "ep-state queued", "·"],
      ["ep-row pending", "第 4 集", "ep-state pending", "待生成"],
      ["ep-row failed", "第 5 集", "ep-state failed", "✕"],
    ]);
    expect(container.querySelector(".shot-tree")?.textContent).toBe("还没分镜,去「剧本」切分");

    fireEvent.click(screen.getByText("交锋"));
    expect(store.getState().selectedEpisodeIndex).toBe(1);
    const shotRow = container.querySelector(".shot-row.on");
    expect(shotRow?.querySelector(".sr-dot")?.className).toBe("sr-dot review");
    expect(shotRow?.querySelector(".sr-dlg")?.textContent).toBe("你终于来了");

    fireEvent.click(screen.getByText("加下一集"));
    expect(store.getState().addDialogOpen).toBe(true);
  });

  it("plays an arrival once: a row drawn anew after a reload skips the animation", async () => {
    const { store } = await storeShowing(DRAMA);
    const finish = vi.fn();
    const rowsAsked: Element[] = [];
    const getAnimations = vi.fn(function (this: Element) {
      rowsAsked.push(this);
      return [{ finish } as unknown as Animation];
    });
    Object.defineProperty(HTMLElement.prototype, "getAnimations", {
      value: getAnimations,
      configurable: true,
    });
    try {
      const drawn = render(
        <StrictMode>
          <Live store={store} view={EpisodeTree} />
        </StrictMode>,
      );
      act(() => store.update({ arrivedEpisodes: new Set(["1"]) }));
      act(() => store.selectShot(0)); // a redraw of the same row
      expect(finish).not.toHaveBeenCalled();
      drawn.unmount(); // the loading face of a reload
      const again = render(<Live store={store} view={EpisodeTree} />);
      const row = again.container.querySelector(".ep-row.just-arrived");
      expect(row).not.toBeNull();
      expect(finish).toHaveBeenCalled();
      expect(new Set(rowsAsked)).toEqual(new Set([row]));
    } finally {
      delete (HTMLElement.prototype as { getAnimations?: unknown }).getAnimations;
    }
  });

  it("shows no banner while nothing is busy", async () => {
    const { store } = await storeShowing({ ...DRAMA, episodes: DRAMA.episodes!.slice(0, 1) });
    const { container } = render(<Live store={store} view={EpisodeTree} />);
    expect(container.querySelector(".ep-progress")).toBeNull();
  });
});

describe("TaskDock", () => {
  it("summarises the entries, lists them when open and toggles on its header", async () => {
    const { store } = await storeShowing({
      ...DRAMA,
      jobs: [{ id: 7, title: "EP2 剧本", state: "done", cost: 1.5 }],
    });
    store.pushTask({ id: "s1", title: "镜头 1 — 分镜图", state: "run" });
    store.pushTask({ id: "c1", title: "林晚 — 人设图", state: "fail" });
    const { container } = render(<Live store={store} view={TaskDock} />);
    expect(container.querySelector(".dock")?.className).toBe("dock open"); // a busy episode opened it
    expect(container.querySelector(".su")?.textContent).toBe("1 进行中 · 1 已完成");
    expect(container.querySelector(".ms")).not.toBeNull();
    const jobs = [...container.querySelectorAll(".job")].map((job) => [
      job.className,
      job.querySelector(".ji")?.textContent,
      job.querySelector(".js")?.textContent,
      job.querySelector(".jst")?.textContent,
    ]);
    expect(jobs).toEqual([
      ["job fail", "🖼", "失败", "✕"],
      ["job run", "🖼", "gpt-image-2 · 生成中", "…"],
      ["job done", "📝", "完成 · ¥1.50", "✓"],
    ]);
    fireEvent.click(container.querySelector(".dh")!);
    expect(container.querySelector(".dock")?.className).toBe("dock");
    expect(container.querySelector(".db")).toBeNull();
  });
});

describe("ScriptView", () => {
  it("moves between its three faces and saves on blur, never an emptied text", async () => {
    const { store, service } = await storeShowing(DRAMA);
    const { container } = render(<Live store={store} view={ScriptView} />);
    expect(screen.getByRole("button", { name: "✨ AI 生成本集剧本" })).toBeTruthy();
    expect(container.querySelector(".sb-sub")?.textContent).toBe("未生成");

    act(() => store.update({ scriptText: "第1场 咖啡馆\n\n林晚：你好" }));
    expect(container.querySelector(".sb-sub")?.textContent).toBe("2 行");
    expect(container.querySelectorAll(".script-doc .sl").length).toBe(2);

    fireEvent.click(screen.getByRole("button", { name: "编辑原文" }));
    const editor = container.querySelector("textarea.script-editor") as HTMLTextAreaElement;
    fireEvent.change(editor, { target: { value: "林晚：改过了" } });
    fireEvent.blur(editor);
    await act(async () => {});
    expect(service.pending("drama.saveScript")[0].args).toEqual([1, "林晚：改过了"]);

    fireEvent.change(editor, { target: { value: "" } });
    expect(container.querySelector("textarea")).toBeNull();
    expect(container.querySelector(".empty-hint")?.textContent).toContain("本集还没有剧本");
    expect(service.count("drama.saveScript")).toBe(1);
  });
});

describe("ScriptInspector", () => {
  it("shows the first scene heading, the counts and the split button only with a screenplay", async () => {
    const { store } = await storeShowing(DRAMA);
    store.selectEpisode(1);
    const { container } = render(<Live store={store} view={ScriptInspector} />);
    const values = () => [...container.querySelectorAll(".fld > div")].map((el) => el.textContent);
    expect(values()).toEqual(["—", "0 行 · 1 分镜", "未生成"]);
    expect(container.querySelector(".if")).toBeNull();
    act(() => store.update({ scriptText: "林晚：嗯\n  内景 客厅 夜\n", splitting: true }));
    expect(values()).toEqual(["内景 客厅 夜", "2 行 · 1 分镜", "已生成,可切分镜"]);
    const split = screen.getByRole("button", { name: "切分镜中…" }) as HTMLButtonElement;
    expect(split.disabled).toBe(true);
  });
});

describe("AddEpisodeDialog", () => {
  it("cannot be closed or resubmitted while the add is out", async () => {
    const { store, service } = await storeShowing(DRAMA);
    store.update({ addDialogOpen: true });
    const { container } = render(<Live store={store} view={AddEpisodeDialog} />);
    expect(container.querySelector("h2")?.textContent).toBe("✨ 加第 6 集");
    expect(document.activeElement).toBe(container.querySelector("textarea.ta"));
    fireEvent.change(container.querySelector("textarea")!, { target: { value: "她回来了" } });
    fireEvent.click(screen.getByRole("button", { name: "AI 生成本集" }));
    expect(screen.getByText("⏳ AI 正在基于世界观生成本集分镜,约 30 秒…")).toBeTruthy();
    const buttons = [...container.querySelectorAll(".modal-foot button")] as HTMLButtonElement[];
    expect(buttons.map((b) => [b.textContent, b.disabled])).toEqual([
      ["取消", true],
      ["生成中…", true],
    ]);
    fireEvent.click(container.querySelector(".modal-bg")!);
    expect(store.getState().addDialogOpen).toBe(true);
    await act(async () => service.answer("drama.addEpisode", { ok: false, error: "余额不足" }));
    fireEvent.click(container.querySelector(".modal")!); // a click on the panel keeps it open
    expect(store.getState().addDialogOpen).toBe(true);
    fireEvent.click(container.querySelector(".modal-bg")!);
    expect(store.getState().addDialogOpen).toBe(false);
  });
});

describe("CommandPalette", () => {
  it("finds shots by number, keeps its query and closes on Escape", async () => {
    const shots = [1, 12, 112].map((n) => ({ shot_id: `s${n}`, shot_no: n, dialogue: "台词" }));
    const { store } = await storeShowing({ ...DRAMA, episodes: [{ id: 1, episode_no: 1, shots }] });
    store.setPalette(true);
    const { container } = render(<Live store={store} view={CommandPalette} />);
    fireEvent.change(screen.getByPlaceholderText("搜索分镜 / 人物,或输入命令…"), {
      target: { value: "12" },
    });
    const items = [...container.querySelectorAll(".ci")].map((item) => item.textContent);
    expect(items).toEqual([
      "✨一键生成本集分镜图",
      "👥人物库",
      "📖世界观 Bible",
      "🎬镜头 12 · 台词",
      "🎬镜头 112 · 台词",
    ]);
    const groups = [...container.querySelectorAll(".grp")].map((g) => g.textContent);
    expect(groups).toEqual(["快捷操作", "分镜"]);
    fireEvent.click(screen.getByText("镜头 112 · 台词"));
    expect(store.getState()).toMatchObject({
      paletteOpen: false,
      paletteQuery: "12",
      currentView: "board",
      selectedShotIndex: 2,
    });
    store.setPalette(true);
    fireEvent.keyDown(screen.getByDisplayValue("12"), { key: "Escape" });
    expect(store.getState().paletteOpen).toBe(false);
  });
});

describe("DramaWorkspace", () => {
  let service: ReturnType<typeof scriptedApi>;
  beforeEach(() => {
    service = scriptedApi();
    service.auto("drama.characters", { ok: true, characters: [] });
  });

  it("opens once under StrictMode, shows the frame and leaves through the brand", async () => {
    service.auto("drama.get", { ok: true, drama: DRAMA });
    const onBack = vi.fn();
    const { container } = render(
      <StrictMode>
        <DramaWorkspace
          id={9}
          api={service.api}
          balance={12.5}
          onBalance={() => {}}
          onBack={onBack}
        />
      </StrictMode>,
    );
    expect(screen.getByText("加载中…")).toBeTruthy();
    await screen.findByText("短剧工作台", { exact: false });
    expect(service.count("drama.get")).toBe(1);
    expect(service.count("drama.characters")).toBe(1);
    const frameTexts = [".brand", ".crumb", ".kbar", ".cost", ".dock .tt"].map(
      (selector) => container.querySelector(selector)?.textContent,
    );
    expect(frameTexts).toEqual([
      "🎬 短剧工作台",
      "重生之复仇千金/第1集 重生",
      "🔍搜索…⌘K",
      "余额 ¥12.50",
      " 任务中心",
    ]);
    expect(container.querySelector(".insp .ih")).not.toBeNull(); // the world view's summary
    expect([...container.querySelectorAll(".tab")].map((t) => t.textContent)).toEqual([
      " 世界观",
      " 剧本",
      " 分镜板",
      " 人物",
      " 视频片段",
    ]);
    fireEvent.click(container.querySelector(".brand")!);
    expect(onBack).toHaveBeenCalledTimes(1);
  });

  it("shows 剧不存在 with a way back when the drama cannot be loaded", async () => {
    service.auto("drama.get", () => new TypeError("Failed to fetch"));
    const onBack = vi.fn();
    render(
      <DramaWorkspace id={9} api={service.api} balance={0} onBalance={() => {}} onBack={onBack} />,
    );
    await screen.findByText("剧不存在");
    fireEvent.click(screen.getByRole("button", { name: "← 返回" }));
    expect(onBack).toHaveBeenCalledTimes(1);
  });
});
