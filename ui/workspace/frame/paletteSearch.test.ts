import { describe, expect, it } from "vitest";
import { paletteShots } from "./paletteSearch";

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
