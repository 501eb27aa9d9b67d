import { describe, expect, it } from "vitest";
import type { ImageState } from "../model/records";
import { dialogueExcerpt, shotDotClass, treeTitle } from "./episodeRows";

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
