import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { CharacterRecord } from "../model/records";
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

describe("people view", () => {
  const people: CharacterRecord[] = [
    { id: 1, name: "林晚", appearance_prompt: "黑发" },
    { id: 2, name: "顾沉" },
  ];

  it("a portrait button starts the portrait without selecting the card", () => {
    const onSelect = vi.fn();
    const onPortrait = vi.fn();
    const { container } = render(
      <PeopleView
        characters={people}
        portraits={{ "2": { status: "generating" } }}
        selectedCharacterId={null}
        extracting={false}
        onSelect={onSelect}
        onExtract={() => {}}
        onPortrait={onPortrait}
      />,
    );
    expect(container.querySelector(".sec button")).toBeNull();
    expect(container.querySelectorAll(".pc.sel")).toHaveLength(0);
    expect(container.querySelectorAll(".pc")[1].querySelector(".pc-state")?.textContent).toBe(
      " 出人设图中…",
    );
    fireEvent.click(screen.getByRole("button", { name: "生成人设图 · ¥0.32" }));
    expect(onPortrait).toHaveBeenCalledWith(1);
    expect(onSelect).not.toHaveBeenCalled();
  });

  it("a selected card with a portrait: its image, the done state and no button", () => {
    const { container } = render(
      <PeopleView
        characters={people}
        portraits={{ "1": { status: "done", image: "/lin.png" } }}
        selectedCharacterId={1}
        extracting={false}
        onSelect={() => {}}
        onExtract={() => {}}
        onPortrait={() => {}}
      />,
    );
    const card = container.querySelector(".pc.sel")!;
    expect(card.querySelector("h4")?.textContent).toBe("林晚");
    expect(card.querySelector(".fa img")?.getAttribute("src")).toBe("/lin.png");
    expect(card.querySelector(".pc-foot")?.textContent).toBe("● 人设图已生成");
    expect(card.querySelector("button")).toBeNull();
    expect(container.querySelectorAll(".pc.sel")).toHaveLength(1);
  });

  it.each([
    [false, "✨ 从世界观抽取人物", "还没有人物,点上方按钮让 AI 从世界观抽取"],
    [true, "AI 抽取中…", "AI 正在从世界观设定中抽取人物…"],
  ])("without characters, extracting %s", (extracting, button, hint) => {
    render(
      <PeopleView
        characters={[]}
        portraits={{}}
        selectedCharacterId={null}
        extracting={extracting}
        onSelect={() => {}}
        onExtract={() => {}}
        onPortrait={() => {}}
      />,
    );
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
  ])("%o: buttons %s / %s", (state, main, footer, disabled, refImages) => {
    const onPortrait = vi.fn();
    const { container } = render(
      <CharacterInspector character={lin} state={state} onPortrait={onPortrait} />,
    );
    expect(container.querySelector(".ih .sub")?.textContent).toBe("女主 · 22岁");
    expect(container.querySelector(".prompt-box")?.textContent).toBe("—");
    expect(container.querySelector(".compact-fld .ins-text")?.textContent).toBe("未指定");
    expect(container.querySelectorAll(".ref.auth img")).toHaveLength(refImages);
    const buttons = [main, footer].map((name) => screen.getByRole("button", { name }));
    expect(buttons.map((b) => (b as HTMLButtonElement).disabled)).toEqual([disabled, disabled]);
    buttons.forEach((b) => fireEvent.click(b));
    expect(onPortrait).toHaveBeenCalledTimes(disabled ? 0 : 2);
    if (!disabled) expect(onPortrait).toHaveBeenCalledWith(1);
  });

  it("with no character only the hint", () => {
    const { container } = render(
      <CharacterInspector character={undefined} state={undefined} onPortrait={() => {}} />,
    );
    expect(container.textContent).toBe("还没有人物");
  });
});
