import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { arrive, DRAMA, Live, storeShowing } from "../../testing/storeFixture";
import { AddEpisodeDialog } from "./AddEpisodeDialog";
import { EpisodeTree } from "./EpisodeTree";

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe("EpisodeTree", () => {
  it("shows progress, statuses, marks and the open episode's shots", async () => {
    const { store, service } = await storeShowing(DRAMA);
    await arrive(store, service, DRAMA, 1);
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
    const { store, service } = await storeShowing(DRAMA);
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
      await act(() => arrive(store, service, DRAMA, 1));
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

describe("AddEpisodeDialog", () => {
  it("cannot be closed or resubmitted while the add is out", async () => {
    const { store, service } = await storeShowing(DRAMA);
    store.openAddDialog();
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
