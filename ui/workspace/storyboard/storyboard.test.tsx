import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { layAsGrid } from "../../testing/layout";
import { Live, storeShowingShots } from "../../testing/storeFixture";
import type { ImageState, ShotRecord } from "../model/records";
import { ShotInspector } from "./ShotInspector";
import { StoryboardView } from "./StoryboardView";
import { shotNoText, thumbCycleClass } from "./shotFaces";

afterEach(cleanup);

/** A store showing `shots` with their image entries, and the request log. */
async function showing(shots: ShotRecord[], images: Record<string, ImageState> = {}) {
  const { store, service } = await storeShowingShots(shots);
  for (const [key, image] of Object.entries(images)) store.setShotImage(key, image);
  return { store, imagesAsked: () => service.argsOf("drama.genImage") };
}

describe("shot caption and thumbnail cycle", () => {
  it.each([
    [3, "03"],
    [12, "12"],
    [123, "123"],
  ])("shot_no %i is captioned %s", (shotNo, text) => {
    expect(shotNoText(shotNo)).toBe(text);
  });

  it("a board of 8 cards cycles g1…g6 then g1, g2", async () => {
    const shots: ShotRecord[] = Array.from({ length: 8 }, (_, i) => ({ shot_id: i + 1 }));
    const { store } = await showing(shots);
    const { container } = render(<Live store={store} view={StoryboardView} />);
    const cycle = [...container.querySelectorAll(".thumb")].map((el) => el.classList[1]);
    expect(cycle).toEqual(["g1", "g2", "g3", "g4", "g5", "g6", "g1", "g2"]);
    expect(Array.from({ length: 8 }, (_, i) => thumbCycleClass(i))).toEqual(cycle);
  });
});

describe("storyboard cards", () => {
  const shots: ShotRecord[] = [
    { shot_id: "a", shot_no: 1, scene: "🌧码头·夜·外景很长的名字", duration_sec: 4 },
    { shot_id: "b", shot_no: 2, dialogue: "顾沉：别走" },
    { shot_id: "c", shot_no: 3 },
  ];
  const images = {
    a: { status: "done" as const, image: "/media/missing.png" },
    b: { status: "generating" as const },
  };

  it("shows the image, the spinner or the placeholder, and selects on click", async () => {
    const { store } = await showing(shots, images);
    store.selectShot(2);
    const { container } = render(<Live store={store} view={StoryboardView} />);
    const cards = container.querySelectorAll(".card");
    expect(cards[0].querySelector("img")?.getAttribute("src")).toBe("/media/missing.png");
    expect(cards[0].querySelector(".no")?.textContent).toBe("SHOT 01🌧码头·夜·外景");
    expect(cards[1].querySelector(".gen-ov")?.textContent).toBe("AI 出图中…");
    expect(cards[1].querySelector(".dlg")?.textContent).toBe("顾沉：别走");
    expect(cards[2].querySelector(".thumb-empty")?.textContent).toBe("点击生成首帧");
    expect(cards[2].querySelector(".dur")).toBeNull();
    expect(cards[2].querySelector(".dlg")?.textContent).toBe("—");
    expect(cards[2].className).toBe("card sel");
    fireEvent.click(cards[1]);
    expect(store.getState().selectedShotIndex).toBe(1);
  });

  it("each card follows its own image entry and selection from the store, the board drawn once", async () => {
    const { store } = await showing(shots, images);
    // No live parent: whatever changes below, a card reads for itself.
    const { container } = render(<StoryboardView store={store} />);
    const card = (n: number) => container.querySelectorAll(".card")[n];
    act(() => store.setShotImage("b", { status: "done", image: "/media/b.png" }));
    expect(card(1).querySelector("img")?.getAttribute("src")).toBe("/media/b.png");
    act(() => store.setShotImage("c", { status: "generating" }));
    expect(card(2).querySelector(".gen-ov")).not.toBeNull();
    act(() => store.selectShot(2));
    expect([...container.querySelectorAll(".card")].map((c) => c.className)).toEqual([
      "card",
      "card",
      "card sel",
    ]);
  });

  it.each([
    [4, [0, 4, 8, 8, 4]],
    [3, [0, 3, 6, 9, 6]],
  ])(
    "with %i cards to a row, ArrowDown thrice and ArrowUp once go by rows: %j",
    async (columns, path) => {
      const user = userEvent.setup();
      const board = Array.from({ length: 10 }, (_, i) => ({ shot_id: i + 1, shot_no: i + 1 }));
      const { store } = await showing(board);
      const { container } = render(<Live store={store} view={StoryboardView} />);
      const cards = [...container.querySelectorAll<HTMLElement>(".card")];
      layAsGrid(cards, columns);
      await user.tab();
      const visited = [cards.indexOf(document.activeElement as HTMLElement)];
      for (const key of ["{ArrowDown}", "{ArrowDown}", "{ArrowDown}", "{ArrowUp}"]) {
        await user.keyboard(key);
        visited.push(cards.indexOf(document.activeElement as HTMLElement));
      }
      expect(visited).toEqual(path);
      await user.keyboard("{Enter}");
      expect(store.getState().selectedShotIndex).toBe(path[path.length - 1]);
    },
  );

  it("an image address that does not load shows the placeholder", async () => {
    const { store } = await showing(shots, images);
    const { container } = render(<Live store={store} view={StoryboardView} />);
    fireEvent.error(container.querySelector(".card img")!);
    const thumb = container.querySelector(".card .thumb")!;
    expect(thumb.querySelector("img")).toBeNull();
    expect(thumb.querySelector(".thumb-empty")?.textContent).toBe("点击生成首帧4s");
  });
});

describe("shot inspector", () => {
  const shot: ShotRecord = { shot_id: "a", shot_no: 5, camera: "推" };
  it.each([
    [undefined, "● 待出图", "待生成", "✨ 生成首帧 · ¥0.32", false],
    [{ status: "failed" as const }, "● 待出图", "待生成", "✨ 生成首帧 · ¥0.32", false],
    [{ status: "generating" as const }, "● 生成中", "生成中", "出图中…", true],
    [
      { status: "done" as const, image: "/i.png" },
      "● 已出图",
      "已生成",
      "重新生成首帧 · ¥0.32",
      false,
    ],
  ])("%o: chip %s, preview %s, button %s", async (entry, chip, preview, button, disabled) => {
    const { store, imagesAsked } = await showing([shot], entry ? { a: entry } : {});
    const { container } = render(<Live store={store} view={ShotInspector} />);
    expect(container.querySelector(".ih h3")?.textContent).toBe("镜头 5");
    expect(container.querySelector(".ih .sub")?.textContent).toBe(`场次 1 ${chip}`);
    expect(container.querySelector(".shot-preview-state")?.textContent).toBe(preview);
    expect(container.querySelector(".ins-stat")?.textContent).toBe("时长—s运镜推成本¥0.32");
    const action = screen.getByRole("button", { name: button }) as HTMLButtonElement;
    expect(action.disabled).toBe(disabled);
    act(() => fireEvent.click(action));
    expect(imagesAsked()).toEqual(disabled ? [] : [["a"]]);
  });

  it("without a selected shot only the hint", async () => {
    const { store } = await showing([]);
    const { container } = render(<Live store={store} view={ShotInspector} />);
    expect(container.textContent).toBe("选择一个分镜");
  });
});
