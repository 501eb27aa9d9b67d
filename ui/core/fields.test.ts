import { describe, expect, it } from "vitest";
import { firstChars, genresOf, textField } from "./fields";

describe("genresOf", () => {
  // The gallery's tags and the workspace's tags read genres the same way.
  it.each([
    [
      ["复仇", "重生"],
      ["复仇", "重生"],
    ],
    [
      ["复仇", 42, null, "重生", { name: "x" }],
      ["复仇", "重生"],
    ],
    ["复仇", []],
    [undefined, []],
    [42, []],
  ])("%j → %j", (genre, expected) => {
    expect(genresOf(genre)).toEqual(expected);
  });
});

describe("textField and firstChars", () => {
  it.each([
    ["剧", "剧"],
    [7, ""],
    [null, ""],
    [undefined, ""],
  ])("%j reads as %j", (value, expected) => {
    expect(textField(value)).toBe(expected);
  });

  it("cuts whole code points", () => {
    expect(firstChars("🎬开拍了", 2)).toBe("🎬开");
  });
});
