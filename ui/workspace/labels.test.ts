import { describe, expect, it } from "vitest";
import {
  dialogueExcerpt,
  firstSceneHeading,
  paletteShots,
  screenplayLineCount,
  shotDotClass,
  treeTitle,
} from "./labels";
import type { ImageState } from "./records";

describe("treeTitle", () => {
  it.each([
    ["第3集 重生", 3, "重生"],
    ["第 12 集", 12, "第 12 集"],
    ["第三集 归来", 3, "第三集 归来"],
    [undefined, 4, "第 4 集"],
    ["", 5, "第 5 集"],
    ["第 7 集\u3000 风起", 7, "风起"],
    [42 as unknown as string, 8, "第 8 集"], // not a text: no title
  ])("%j (EP%i) → %s", (title, episodeNo, expected) => {
    expect(treeTitle({ id: 1, title, episode_no: episodeNo })).toBe(expected);
  });
});

describe("dialogueExcerpt", () => {
  it.each([
    ["女主：你终于来了", "你终于来了"],
    ["旁白: 很久很久以前有一个", " 很久很久以前有"],
    ["没有冒号的一句很长的台词", "没有冒号的一句很"],
    ["第一行没有\n第二行：有", "第一行没有\n第二"],
    ["😀😀😀😀😀😀😀😀😀", "😀😀😀😀😀😀😀😀"],
    [undefined, ""],
    [7 as unknown as string, ""],
  ])("%j", (dialogue, expected) => {
    expect(dialogueExcerpt(dialogue)).toBe(expected);
  });
});

describe("shotDotClass", () => {
  const done: ImageState = { status: "done", image: "a.png" };
  it.each([
    ["draft", undefined, "draft"],
    ["approved", undefined, "approved"],
    ["generating", undefined, "gen"],
    ["failed", undefined, "fail"],
    [undefined, undefined, "review"],
    ["odd", undefined, "review"],
    ["draft", done, "approved"],
    ["failed", { status: "generating" } as ImageState, "gen"],
    ["draft", { status: "failed" } as ImageState, "draft"],
  ])("status %j, image %j", (status, image, expected) => {
    expect(shotDotClass({ id: 1, status }, image)).toBe(expected);
  });
});

describe("screenplay counts", () => {
  it.each([
    ["", 0, undefined],
    ["一\n\n二\n三", 3, undefined],
    [" \n\u3000\n", 0, undefined],
    ["对白\n  内景 客厅 夜\n外景", 3, "内景 客厅 夜"],
    ["Interior of a car", 1, "Interior of a car"],
    ["第十二场 夜", 1, "第十二场 夜"],
    ["第一二三四场", 1, undefined],
  ])("%j", (text, lines, heading) => {
    expect(screenplayLineCount(text)).toBe(lines);
    expect(firstSceneHeading(text)).toBe(heading);
  });
});

describe("paletteShots", () => {
  const shots = [
    { id: 1, shot_no: 1, dialogue: "甲：一" },
    { id: 2, shot_no: 12, dialogue: "乙：二" },
    { id: 3, shot_no: 112, dialogue: "丙：三" },
    { id: 4, shot_no: 4, dialogue: "丁：Ab 这一句台词超过了十六个字符所以会被截断的" },
    { id: 5, shot_no: 5, dialogue: 55 as unknown as string }, // not a text: found by number only
  ];
  it.each([
    ["12", [1, 2]],
    ["", []],
    ["ab", []],
    ["Ab", [3]],
    ["：", [0, 1, 2, 3]],
    ["5", [4]],
  ])("%j", (query, positions) => {
    expect(paletteShots(shots, query).map((r) => r.position)).toEqual(positions);
  });

  it("lists at most five and labels with the first 16 characters", () => {
    const many = Array.from({ length: 8 }, (_, i) => ({ id: i, shot_no: i + 1, dialogue: "x" }));
    expect(paletteShots(many, "x")).toHaveLength(5);
    expect(paletteShots(shots, "Ab")[0].label).toBe("镜头 4 · 丁：Ab 这一句台词超过了十六个");
  });
});
