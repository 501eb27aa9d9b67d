import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Envelope } from "../../core/api";
import { RequestFailure } from "../../core/network";
import { RETRY_DELAYS_MS } from "../../core/recovery";
import { scriptedApi } from "../../testing/scriptedApi";
import { CommandPalette } from "./CommandPalette";
import { DramaWorkspace } from "./DramaWorkspace";
import { DRAMA, Live, storeShowing } from "../../testing/storeFixture";
import { TaskDock } from "./TaskDock";

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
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

  it("opens each view at its top, whatever the previous view was scrolled to", async () => {
    service.auto("drama.get", { ok: true, drama: DRAMA });
    const { container } = render(
      <DramaWorkspace
        id={9}
        api={service.api}
        balance={0}
        onBalance={() => {}}
        onBack={() => {}}
      />,
    );
    await screen.findByText("短剧工作台", { exact: false });
    const pane = () => container.querySelector(".wbody")!;
    for (const [from, to] of [
      ["世界观", "人物"],
      ["人物", "分镜板"],
      ["分镜板", "世界观"],
    ]) {
      pane().scrollTop = 480; // read down the view `from`
      expect(pane().scrollTop).toBe(480);
      fireEvent.click(screen.getByText(to));
      expect(container.querySelector(".tab.on")?.textContent).toContain(to);
      expect(pane().scrollTop, `${from} → ${to}`).toBe(0);
    }
    // A click on the open tab is no switch: the view stays where it was.
    pane().scrollTop = 300;
    fireEvent.click(screen.getByText("世界观"));
    expect(pane().scrollTop).toBe(300);
  });

  it("shows 剧不存在 with a way back when the service refuses the drama", async () => {
    service.auto("drama.get", { ok: false, error: "剧不存在或无权访问" });
    const onBack = vi.fn();
    render(
      <DramaWorkspace id={9} api={service.api} balance={0} onBalance={() => {}} onBack={onBack} />,
    );
    await screen.findByText("剧不存在");
    fireEvent.click(screen.getByRole("button", { name: "← 返回" }));
    expect(onBack).toHaveBeenCalledTimes(1);
  });

  // No answer is not "剧不存在": the page says why, offers 重试 and comes back by itself.
  it.each([
    ["cut mid-body", new RequestFailure("broken"), "这部剧没有打开:连接中途断了,应答没有收完"],
    [
      "never answered",
      new RequestFailure("timeout", 15_000),
      "这部剧没有打开:服务 15 秒内没有回应",
    ],
    [
      "a proxy's page",
      new RequestFailure("notService"),
      "这部剧没有打开:收到的不是服务的应答(网络可能需要先登录,或代理出了错)",
    ],
  ])(
    "a drama answer %s says so in place, then opens on 重试 or by itself",
    async (_c, failure, message) => {
      vi.useFakeTimers();
      try {
        let reply: Envelope | Error = failure;
        service.auto("drama.get", () => reply);
        service.auto("drama.characters", { ok: true, characters: [] });
        const onBack = vi.fn();
        render(
          <DramaWorkspace
            id={9}
            api={service.api}
            balance={0}
            onBalance={() => {}}
            onBack={onBack}
          />,
        );
        await act(() => vi.advanceTimersByTimeAsync(0));
        expect(screen.getByRole("alert").textContent).toBe(message);
        expect(screen.queryByText("剧不存在")).toBeNull();
        // 重试 while the service still fails: the message stays, the button is back.
        fireEvent.click(screen.getByRole("button", { name: "重试" }));
        await act(() => vi.advanceTimersByTimeAsync(0));
        expect(screen.getByRole("button", { name: "重试" })).toBeTruthy();
        expect(service.count("drama.get")).toBe(2);
        // The service is back; the next automatic attempt opens the drama.
        // No busy episode, so no drama poll asks on its own.
        reply = { ok: true, drama: { ...DRAMA, episodes: DRAMA.episodes!.slice(0, 1) } };
        await act(() => vi.advanceTimersByTimeAsync(RETRY_DELAYS_MS[1]));
        expect(screen.queryByRole("alert")).toBeNull();
        expect(screen.getAllByText("重生之复仇千金").length).toBeGreaterThan(0);
        const sent = service.count("drama.get");
        window.dispatchEvent(new Event("focus"));
        await act(() => vi.advanceTimersByTimeAsync(RETRY_DELAYS_MS.at(-1)!));
        // Opened: the recovery asks no more.
        expect(service.count("drama.get")).toBe(sent);
        fireEvent.click(screen.getByRole("button", { name: /短剧工作台/ }));
        expect(onBack).toHaveBeenCalledTimes(1);
      } finally {
        vi.useRealTimers();
      }
    },
  );
});
