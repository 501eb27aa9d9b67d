import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { layAsGrid } from "../../testing/layout";
import { DRAMA, Live, storeShowing } from "../../testing/storeFixture";
import type { CharacterRecord, ImageState } from "../model/records";
import { CharacterInspector } from "./CharacterInspector";
import { roleLine } from "./characters";
import { PeopleView } from "./PeopleView";

afterEach(cleanup);

describe("role line", () => {
  it.each([
    [{ role_type: "女主", age: 25 }, "女主 · 25岁"],
    [{ age: 28 }, "角色 · 28岁"],
    [{ age: "30" }, "角色 · 30岁"],
    [{ role_type: "反派", age: 0 }, "反派"],
    [{ age: "" }, "角色"],
    [{ role_type: "" }, "角色"],
  ] as [Partial<CharacterRecord>, string][])("%o → %s", (fields, line) => {
    expect(roleLine({ id: 1, ...fields })).toBe(line);
  });
});

/** A store showing `characters` with their `portraits`, and the request log. */
async function showing(characters: CharacterRecord[], portraits: Record<string, ImageState> = {}) {
  const { store, service } = await storeShowing(DRAMA);
  store.setCharacters(characters, portraits);
  return { store, service, portraitsAsked: () => service.argsOf("drama.genCharImage") };
}

describe("people view", () => {
  const people: CharacterRecord[] = [
    { id: 1, name: "林晚", appearance_prompt: "黑发" },
    { id: 2, name: "顾沉" },
  ];

  it("a portrait button starts the portrait without selecting the card", async () => {
    const { store, portraitsAsked } = await showing(people, { "2": { status: "generating" } });
    const { container } = render(<Live store={store} view={PeopleView} />);
    expect(container.querySelector(".sec button")).toBeNull();
    expect(container.querySelectorAll(".pc.sel")).toHaveLength(0);
    expect(container.querySelectorAll(".pc")[1].querySelector(".pc-state")?.textContent).toBe(
      " 出人设图中…",
    );
    fireEvent.click(screen.getByRole("button", { name: "生成人设图 · ¥0.32" }));
    expect(portraitsAsked()).toEqual([[1]]);
    expect(store.getState().selectedCharacterId).toBeNull();
  });

  it("a selected card with a portrait: its image, the done state and no button", async () => {
    const { store } = await showing(people, { "1": { status: "done", image: "/lin.png" } });
    store.selectCharacter(1);
    const { container } = render(<Live store={store} view={PeopleView} />);
    const card = container.querySelector(".pc.sel")!;
    expect(card.querySelector("h4")?.textContent).toBe("林晚");
    expect(card.querySelector(".fa img")?.getAttribute("src")).toBe("/lin.png");
    expect(card.querySelector(".pc-foot")?.textContent).toBe("● 人设图已生成");
    expect(card.querySelector("button")).toBeNull();
    expect(container.querySelectorAll(".pc.sel")).toHaveLength(1);
  });

  it("cards are one Tab stop, selected by the keyboard as by a click; their button stays its own", async () => {
    const user = userEvent.setup();
    const cast: CharacterRecord[] = ["林晚", "顾沉", "苏念", "陈叔", "小满"].map((name, i) => ({
      id: i + 1,
      name,
    }));
    const { store, portraitsAsked } = await showing(cast);
    store.selectCharacter(2);
    const { container } = render(<Live store={store} view={PeopleView} />);
    const cards = [...container.querySelectorAll<HTMLElement>(".pc")];
    layAsGrid(cards, 3);
    expect(cards.map((card) => card.tabIndex)).toEqual([-1, 0, -1, -1, -1]);
    expect(screen.getByRole("group", { name: "顾沉" })).toBe(cards[1]);
    await user.tab(); // the first card's own button comes first in the page
    expect(document.activeElement).toBe(cards[0].querySelector(".pc-gen"));
    await user.tab();
    expect(document.activeElement).toBe(cards[1]);
    await user.keyboard("{ArrowRight}{Enter}");
    expect(store.getState().selectedCharacterId).toBe(3);
    await user.keyboard("{ArrowDown} ");
    expect(store.getState().selectedCharacterId).toBe(5);
    expect(container.querySelector(".pc.sel h4")?.textContent).toBe("小满");
    // Tab leaves the cards for the focused card's own button; Enter there starts, not selects.
    await user.tab();
    expect(document.activeElement).toBe(cards[4].querySelector(".pc-gen"));
    await user.keyboard("{Enter}");
    expect(portraitsAsked()).toEqual([[5]]);
    expect(store.getState().selectedCharacterId).toBe(5);
    fireEvent.click(cards[0].querySelector(".de")!);
    expect(store.getState().selectedCharacterId).toBe(1);
  });

  it.each([
    [false, "✨ 从世界观抽取人物", "还没有人物,点上方按钮让 AI 从世界观抽取"],
    [true, "AI 抽取中…", "AI 正在从世界观设定中抽取人物…"],
  ])("without characters, extracting %s", async (extracting, button, hint) => {
    const { store } = await showing([]);
    store.setBusy("extracting", extracting);
    render(<Live store={store} view={PeopleView} />);
    expect((screen.getByRole("button", { name: button }) as HTMLButtonElement).disabled).toBe(
      extracting,
    );
    expect(screen.getByText(hint)).toBeTruthy();
  });
});

describe("character inspector", () => {
  const lin: CharacterRecord = { id: 1, name: "林晚", role_type: "女主", age: 22 };
  it.each([
    [undefined, "生成人设图", "✨ 生成人设图 · ¥0.32", false, 0],
    [{ status: "failed" as const }, "生成人设图", "✨ 生成人设图 · ¥0.32", false, 0],
    [{ status: "generating" as const }, "生成人设图", "出人设图中…", true, 0],
    [{ status: "done" as const, image: "/p.png" }, "重新生成", "重新生成 · ¥0.32", false, 1],
  ])("%o: buttons %s / %s", async (entry, main, footer, disabled, refImages) => {
    // Each button on a fresh store: a started portrait disables both.
    for (const name of [main, footer]) {
      const { store, portraitsAsked } = await showing([lin], entry ? { "1": entry } : {});
      const { container, unmount } = render(<Live store={store} view={CharacterInspector} />);
      expect(container.querySelector(".ih .sub")?.textContent).toBe("女主 · 22岁");
      expect(container.querySelector(".prompt-box")?.textContent).toBe("—");
      expect(container.querySelector(".compact-fld .ins-text")?.textContent).toBe("未指定");
      expect(container.querySelectorAll(".ref.auth img")).toHaveLength(refImages);
      const buttons = [main, footer].map((label) => screen.getByRole("button", { name: label }));
      expect(buttons.map((b) => (b as HTMLButtonElement).disabled)).toEqual([disabled, disabled]);
      act(() => fireEvent.click(screen.getByRole("button", { name })));
      expect(portraitsAsked()).toEqual(disabled ? [] : [[1]]);
      unmount();
    }
  });

  it("with no character only the hint", async () => {
    const { store } = await showing([]);
    const { container } = render(<Live store={store} view={CharacterInspector} />);
    expect(container.textContent).toBe("还没有人物");
  });
});
