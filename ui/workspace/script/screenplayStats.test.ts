import { describe, expect, it } from "vitest";
import { screenplayLineCases } from "../../testing/screenplayLines";
import { firstSceneHeading, screenplayLineCount } from "./screenplayStats";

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

describe("the current scene against the shared table of screenplay lines", () => {
  it.each(screenplayLineCases)("$line ($kind)", (c) => {
    expect(firstSceneHeading(c.line)).toBe(c.kind === "scene" ? c.text : undefined);
    // The first heading wins over any heading after it, and lines before it do not count.
    expect(firstSceneHeading(`旁白：开场\n${c.line}\n第9场 结尾`)).toBe(
      c.kind === "scene" ? c.text : "第9场 结尾",
    );
  });
});
