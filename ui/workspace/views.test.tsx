import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CharacterInspector } from "./CharacterInspector";
import { roleLine } from "./characters";
import { PeopleView } from "./PeopleView";
import { ProjectSummaryInspector } from "./ProjectSummaryInspector";
import type { CharacterRecord, DramaRecord, ShotRecord } from "./records";
import { ShotInspector } from "./ShotInspector";
import { StoryboardView } from "./StoryboardView";
import { shotNoText, thumbCycleClass, videoSegments } from "./storyboard";
import { VideoSegmentsView } from "./VideoSegmentsView";
import { WorldView } from "./WorldView";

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

describe("shot caption and thumbnail cycle", () => {
  it.each([
    [3, "03"],
    [12, "12"],
    [123, "123"],
  ])("shot_no %i is captioned %s", (shotNo, text) => {
    expect(shotNoText(shotNo)).toBe(text);
  });

  it("a board of 8 cards cycles g1…g6 then g1, g2", () => {
    const shots: ShotRecord[] = Array.from({ length: 8 }, (_, i) => ({ shot_id: i + 1 }));
    const { container } = render(
      <StoryboardView
        shots={shots}
        shotImages={{}}
        selectedShotIndex={0}
        onSelectShot={() => {}}
      />,
    );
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

  it("shows the image, the spinner or the placeholder, and selects on click", () => {
    const onSelect = vi.fn();
    const { container } = render(
      <StoryboardView
        shots={shots}
        shotImages={images}
        selectedShotIndex={2}
        onSelectShot={onSelect}
      />,
    );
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
    expect(onSelect).toHaveBeenCalledWith(1);
  });

  it("an image address that does not load shows the placeholder", () => {
    const { container } = render(
      <StoryboardView
        shots={shots}
        shotImages={images}
        selectedShotIndex={0}
        onSelectShot={() => {}}
      />,
    );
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
  ])("%o: chip %s, preview %s, button %s", (state, chip, preview, button, disabled) => {
    const onGenerate = vi.fn();
    const { container } = render(
      <ShotInspector shot={shot} state={state} onGenerate={onGenerate} />,
    );
    expect(container.querySelector(".ih h3")?.textContent).toBe("镜头 5");
    expect(container.querySelector(".ih .sub")?.textContent).toBe(`场次 1 ${chip}`);
    expect(container.querySelector(".shot-preview-state")?.textContent).toBe(preview);
    expect(container.querySelector(".ins-stat")?.textContent).toBe("时长—s运镜推成本¥0.32");
    const action = screen.getByRole("button", { name: button }) as HTMLButtonElement;
    expect(action.disabled).toBe(disabled);
    fireEvent.click(action);
    expect(onGenerate).toHaveBeenCalledTimes(disabled ? 0 : 1);
  });

  it("without a selected shot only the hint", () => {
    const { container } = render(
      <ShotInspector shot={undefined} state={undefined} onGenerate={() => {}} />,
    );
    expect(container.textContent).toBe("选择一个分镜");
  });
});

describe("video view", () => {
  const shots: ShotRecord[] = [
    { shot_id: "a", dialogue: "一二三四五六七八九十一二三四五六七八九十一二三四五六" },
    { shot_id: "b", duration_sec: 7 },
  ];

  it("with no image yet: only the hint", () => {
    expect(videoSegments(shots, { a: { status: "generating" } })).toBeNull();
    const { container } = render(
      <VideoSegmentsView shots={shots} shotImages={{}} alert={() => {}} />,
    );
    expect(container.querySelector(".vseg")).toBeNull();
    expect(container.querySelector(".empty-hint")?.textContent).toBe(
      "先在「分镜板」生成分镜图,才能基于它合成视频片段。每个分镜图将作为对应片段的首帧。",
    );
  });

  it("after one image: a row per shot, only rows with an image can be pressed", () => {
    const alert = vi.fn();
    const { container } = render(
      <VideoSegmentsView
        shots={shots}
        shotImages={{ a: { status: "done", image: "/a.png" } }}
        alert={alert}
      />,
    );
    const rows = container.querySelectorAll(".vseg");
    expect([...rows].map((row) => row.querySelector(".vseg-t")?.textContent)).toEqual([
      "片段 1 · 一二三四五六七八九十一二三四五六七八九十一二三四",
      "片段 2 · —",
    ]);
    expect([...rows].map((row) => row.querySelector(".vseg-meta")?.textContent)).toEqual([
      "时长 5s · 9:16 竖屏",
      "时长 7s · 9:16 竖屏",
    ]);
    const buttons = [...rows].map((row) => row.querySelector("button")!);
    expect(buttons.map((b) => [b.disabled, b.title])).toEqual([
      [false, ""],
      [true, "需先有分镜图"],
    ]);
    fireEvent.click(buttons[0]);
    expect(alert).toHaveBeenCalledWith("视频生成(Seedance)即将接入,当前先打通图片链路");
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

describe("world view and project summary", () => {
  it("shows only the head for an empty world document", () => {
    const { container } = render(<WorldView drama={{ title: "剧", logline: "一句话" }} />);
    expect(container.querySelector(".dh-tags")).toBeNull();
    expect(container.querySelector(".bible-doc")).toBeNull();
  });

  it("fields of the wrong type read as absent instead of breaking the views", () => {
    const drama = {
      title: 7,
      logline: {},
      genre: "复仇",
      style_prompt: 42,
    } as unknown as DramaRecord;
    const world = render(<WorldView drama={drama} />).container;
    expect(world.querySelector(".dh-tags")).toBeNull();
    expect(world.querySelector(".bible-doc")).toBeNull();
    const summary = render(
      <ProjectSummaryInspector
        drama={drama}
        characters={[]}
        portraits={{}}
        onOpenCharacter={() => {}}
      />,
    ).container;
    expect([...summary.querySelectorAll(".ins-text")].map((t) => t.textContent)).toEqual([
      "—",
      "—",
      "v1 · 最新",
      "还没抽取人物",
    ]);
  });

  it("a chip opens its character; the label counts them", () => {
    const onOpen = vi.fn();
    const { container } = render(
      <ProjectSummaryInspector
        drama={{ title: "剧", genre: [] }}
        characters={[
          { id: 1, name: "林晚" },
          { id: 2, name: "顾沉" },
          { id: 3, name: "沈" },
        ]}
        portraits={{ "2": { status: "done", image: "/g.png" } }}
        onOpenCharacter={onOpen}
      />,
    );
    const labels = [...container.querySelectorAll(".fld label")].map((l) => l.textContent);
    expect(labels).toEqual(["一句话故事", "题材", "世界观版本", "关联角色 · 3"]);
    expect(container.querySelectorAll(".ins-text")[1].textContent).toBe("—");
    expect(container.querySelectorAll(".ip-av img")).toHaveLength(1);
    fireEvent.click(screen.getByText("顾沉"));
    expect(onOpen).toHaveBeenCalledWith(2);
  });
});
