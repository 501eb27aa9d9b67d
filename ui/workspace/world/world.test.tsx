import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { Live, storeShowing } from "../../testing/storeFixture";
import type { DramaRecord } from "../model/records";
import { ProjectSummaryInspector } from "./ProjectSummaryInspector";
import { WorldView } from "./WorldView";

afterEach(cleanup);

describe("world view and project summary", () => {
  it("shows only the head for an empty world document", async () => {
    const { store } = await storeShowing({ title: "剧", logline: "一句话" });
    const { container } = render(<Live store={store} view={WorldView} />);
    expect(container.querySelector(".dh-tags")).toBeNull();
    expect(container.querySelector(".bible-doc")).toBeNull();
  });

  it("fields of the wrong type read as absent instead of breaking the views", async () => {
    const drama = {
      title: 7,
      logline: {},
      genre: "复仇",
      style_prompt: 42,
    } as unknown as DramaRecord;
    const { store } = await storeShowing(drama);
    const world = render(<Live store={store} view={WorldView} />).container;
    expect(world.querySelector(".dh-tags")).toBeNull();
    expect(world.querySelector(".bible-doc")).toBeNull();
    const summary = render(<Live store={store} view={ProjectSummaryInspector} />).container;
    expect([...summary.querySelectorAll(".ins-text")].map((t) => t.textContent)).toEqual([
      "—",
      "—",
      "v1 · 最新",
      "还没抽取人物",
    ]);
  });

  it("a chip opens its character; the label counts them", async () => {
    const { store } = await storeShowing({ title: "剧", genre: [] });
    store.setCharacters(
      [
        { id: 1, name: "林晚" },
        { id: 2, name: "顾沉" },
        { id: 3, name: "沈" },
      ],
      { "2": { status: "done", image: "/g.png" } },
    );
    const { container } = render(<Live store={store} view={ProjectSummaryInspector} />);
    const labels = [...container.querySelectorAll(".fld label")].map((l) => l.textContent);
    expect(labels).toEqual(["一句话故事", "题材", "世界观版本", "关联角色 · 3"]);
    expect(container.querySelectorAll(".ins-text")[1].textContent).toBe("—");
    expect(container.querySelectorAll(".ip-av img")).toHaveLength(1);
    fireEvent.click(screen.getByText("顾沉"));
    expect(store.getState()).toMatchObject({ selectedCharacterId: 2, currentView: "people" });
  });
});
