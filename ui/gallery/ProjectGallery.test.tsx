import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { Envelope } from "../core/api";
import { scriptedApi } from "../testing/scriptedApi";
import { ProjectGallery } from "./ProjectGallery";

const dramas = [
  {
    id: "a",
    title: "逆袭",
    genre: ["复仇", "重生", "爽剧", "宫斗", "甜宠"],
    status: "review",
    episode_count: 24,
    cover_url: "https://img.test/a.png",
    cover_pending: true,
  },
  { id: "b", title: "无题", status: "generating" },
  { id: "c", title: "两题材", genre: ["都市", "甜宠"], status: "draft", episode_count: 8 },
  { id: "d", title: "第四部", genre: [], status: "draft", episode_count: 3 },
];

// Answers the list and the create at once from a routing function by operation.
function serve(route: (op: string) => Envelope) {
  const service = scriptedApi();
  for (const op of ["drama.list", "drama.create"]) service.auto(op, () => route(op));
  return { api: service.api, calls: service.count };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

it("shows loading, then the create card and one card per drama in list order", async () => {
  const { api } = serve(() => ({ ok: true, dramas }));
  const { container } = render(<ProjectGallery api={api} onOpen={() => {}} />);
  expect(container.querySelector(".center")?.textContent).toBe("加载中…");
  await settle();

  expect(container.querySelector(".center")).toBeNull();
  const cards = [...container.querySelectorAll(".grid.project-grid > .dcard")];
  expect(cards.map((c) => c.className)).toEqual(["dcard new", "dcard", "dcard", "dcard", "dcard"]);
  expect(cards[0].textContent).toBe("+新建短剧用一句话开始,AI 搭好骨架");

  const [, a, b, c, d] = cards;
  // Image and badge together; two tags and +3; the status line.
  expect(a.querySelector("img.cov-img")?.getAttribute("src")).toBe("https://img.test/a.png");
  expect(a.querySelector("img.cov-img")?.getAttribute("alt")).toBe("");
  expect(a.querySelector(".em")).toBeNull();
  expect(a.querySelector(".cov-badge")?.innerHTML).toBe('<span class="cb-dot"></span>封面生成中');
  expect([...a.querySelectorAll(".tag")].map((t) => [t.className, t.textContent])).toEqual([
    ["tag", "复仇"],
    ["tag", "重生"],
    ["tag more", "+3"],
  ]);
  expect(a.querySelector(".mt")?.textContent).toBe("已生成 · 24集");
  // No genre: no tag row; emoji by position (the create card does not count).
  expect(b.querySelector(".tags")).toBeNull();
  expect(b.querySelector(".em")?.textContent).toBe("👑");
  expect(b.querySelector(".mt")?.textContent).toBe("generating · 1集");
  expect(c.querySelectorAll(".tag")).toHaveLength(2);
  expect(c.querySelector(".tag.more")).toBeNull();
  expect(d.querySelector(".tags")).toBeNull();
  expect(d.querySelector(".em")?.textContent).toBe("\u2694\uFE0F");
  expect(d.querySelector(".cov-badge")).toBeNull();
});

it("opens a drama by its card, and a created one through the dialog", async () => {
  const { api } = serve((op) =>
    op === "drama.list" ? { ok: true, dramas: dramas.slice(1) } : { ok: true, drama_id: "new-1" },
  );
  const onOpen = vi.fn();
  const { container } = render(<ProjectGallery api={api} onOpen={onOpen} />);
  await settle();
  fireEvent.click(screen.getByText("两题材"));
  expect(onOpen).toHaveBeenLastCalledWith("c");

  fireEvent.click(screen.getByText("新建短剧"));
  expect(container.querySelector(".modal-bg")).not.toBeNull();
  fireEvent.change(screen.getByLabelText("剧名"), { target: { value: "新剧" } });
  fireEvent.change(screen.getByLabelText("一句话故事(logline)"), { target: { value: "一句话" } });
  fireEvent.click(screen.getByRole("button", { name: "AI 生成" }));
  await settle();
  expect(onOpen).toHaveBeenLastCalledWith("new-1");
  expect(container.querySelector(".modal-bg")).toBeNull();
});

it("an empty or refused list shows only the create card", async () => {
  const { api } = serve(() => ({ ok: false, error: "服务繁忙" }));
  const { container } = render(<ProjectGallery api={api} onOpen={() => {}} />);
  await settle();
  const cards = container.querySelectorAll(".grid.project-grid > .dcard");
  expect([...cards].map((c) => c.className)).toEqual(["dcard new"]);
});

it("polls while a cover is pending, shows it when it arrives, and stops on unmount", async () => {
  let covered = false;
  const { api, calls } = serve(() => ({
    ok: true,
    dramas: [
      {
        id: 1,
        title: "封面",
        status: "draft",
        ...(covered ? { cover_url: "c.png" } : { cover_pending: true }),
      },
    ],
  }));
  const { container, unmount } = render(<ProjectGallery api={api} onOpen={() => {}} />);
  await settle();
  const before = calls("drama.list");
  await act(() => vi.advanceTimersByTimeAsync(3000));
  expect(calls("drama.list")).toBe(before + 1);
  expect(container.querySelector(".cov-badge")).not.toBeNull();

  covered = true;
  await act(() => vi.advanceTimersByTimeAsync(3000));
  expect(container.querySelector(".cov-badge")).toBeNull();
  expect(container.querySelector("img.cov-img")).not.toBeNull();
  await act(() => vi.advanceTimersByTimeAsync(9000));
  expect(calls("drama.list")).toBe(before + 2);

  unmount();

  // A running poll dies with the gallery.
  covered = false;
  const again = render(<ProjectGallery api={api} onOpen={() => {}} />);
  await settle();
  expect(vi.getTimerCount()).toBe(1);
  const polled = calls("drama.list");
  again.unmount();
  expect(vi.getTimerCount()).toBe(0);
  await act(() => vi.advanceTimersByTimeAsync(9000));
  expect(calls("drama.list")).toBe(polled);
});
