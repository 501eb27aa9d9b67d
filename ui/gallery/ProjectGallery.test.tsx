import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Envelope } from "../core/api";
import { RequestFailure } from "../core/network";
import { RETRY_DELAYS_MS } from "../core/recovery";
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

it("an empty list shows only the create card", async () => {
  const { api } = serve(() => ({ ok: true, dramas: [] }));
  const { container } = render(<ProjectGallery api={api} onOpen={() => {}} />);
  await settle();
  const cards = container.querySelectorAll(".grid.project-grid > .dcard");
  expect([...cards].map((c) => c.className)).toEqual(["dcard new"]);
  expect(container.querySelector(".load-fail")).toBeNull();
});

describe("a list that did not load", () => {
  // What went wrong → what is said in place of the grid.
  it.each<[string, () => Envelope | Error, string]>([
    ["a refusal", () => ({ ok: false, error: "服务繁忙" }), "作品列表没有加载出来:服务繁忙"],
    [
      "no answer in time",
      () => new RequestFailure("timeout", 15_000),
      "作品列表没有加载出来:服务 15 秒内没有回应",
    ],
    [
      "a cut body",
      () => new RequestFailure("broken"),
      "作品列表没有加载出来:连接中途断了,应答没有收完",
    ],
    [
      "a captive portal's page",
      () => new RequestFailure("notService"),
      "作品列表没有加载出来:收到的不是服务的应答(网络可能需要先登录,或代理出了错)",
    ],
  ])("%s is said in place, with 重试 that loads it", async (_case, failure, message) => {
    let reply: () => Envelope | Error = failure;
    const service = scriptedApi();
    service.auto("drama.list", () => reply());
    const { container } = render(<ProjectGallery api={service.api} onOpen={() => {}} />);
    await settle();
    expect(screen.getByRole("alert").textContent).toBe(message);
    expect(container.querySelector(".grid")).toBeNull();
    reply = () => ({ ok: true, dramas: dramas.slice(1, 2) });
    fireEvent.click(screen.getByRole("button", { name: "重试" }));
    await settle();
    expect(container.querySelector(".load-fail")).toBeNull();
    expect(screen.getByText("无题")).toBeTruthy();
  });

  it("comes back by itself: on focus and online together one request, then a gentle backoff", async () => {
    let reachable = false;
    const service = scriptedApi();
    service.auto("drama.list", () =>
      // No pending cover, so no cover poll adds requests of its own.
      reachable ? { ok: true, dramas: dramas.slice(1) } : new RequestFailure("unreachable"),
    );
    const { container } = render(<ProjectGallery api={service.api} onOpen={() => {}} />);
    await settle();
    expect(service.count("drama.list")).toBe(1);
    // Backoff: nothing before the first wait, one attempt at each wait after.
    await act(() => vi.advanceTimersByTimeAsync(RETRY_DELAYS_MS[0] - 1));
    expect(service.count("drama.list")).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(service.count("drama.list")).toBe(2);
    await act(() => vi.advanceTimersByTimeAsync(RETRY_DELAYS_MS[1]));
    expect(service.count("drama.list")).toBe(3);
    expect(screen.getByRole("alert").textContent).toBe(
      "作品列表没有加载出来:连不上服务,请检查网络",
    );
    // The network comes back: the window's focus and `online` arrive together.
    reachable = true;
    act(() => {
      window.dispatchEvent(new Event("online"));
      window.dispatchEvent(new Event("focus"));
    });
    await settle();
    expect(service.count("drama.list")).toBe(4);
    expect(container.querySelectorAll(".grid.project-grid > .dcard")).toHaveLength(4);
    // Recovered: no more attempts, and no wakeup sends one.
    act(() => {
      window.dispatchEvent(new Event("focus"));
    });
    await act(() => vi.advanceTimersByTimeAsync(RETRY_DELAYS_MS.at(-1)! * 3));
    expect(service.count("drama.list")).toBe(4);
  });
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
