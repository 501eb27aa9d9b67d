import { describe, expect, it } from "vitest";
import { COVER_EMOJIS, coverEmoji, genreTags, statusLine } from "./cards";

describe("coverEmoji", () => {
  it("holds the eight emoji in order, the swords with their variation selector", () => {
    expect(COVER_EMOJIS.join("")).toBe("🎬👑💍\u2694\uFE0F🌃💔🔥🌹");
  });

  it.each([
    [0, "🎬"],
    [3, "\u2694\uFE0F"],
    [7, "🌹"],
    [8, "🎬"],
    [19, "\u2694\uFE0F"],
  ])("position %i shows %s", (position, emoji) => {
    expect(coverEmoji(position)).toBe(emoji);
  });
});

describe("genreTags", () => {
  it.each([
    [undefined, [], 0],
    [[], [], 0],
    [["复仇"], ["复仇"], 0],
    [["复仇", "重生"], ["复仇", "重生"], 0],
    [["复仇", "重生", "爽剧", "宫斗", "甜宠"], ["复仇", "重生"], 3],
    [["复仇", 42, "重生", null], ["复仇", "重生"], 0], // as the workspace reads them
  ])("%j → %j and +%i", (genre, shown, more) => {
    expect(genreTags(genre)).toEqual({ shown, more });
  });
});

describe("statusLine", () => {
  it.each([
    [{ status: "review", episode_count: 24 }, "已生成 · 24集"],
    [{ status: "generating", episode_count: 3 }, "generating · 3集"],
    [{ status: "draft" }, "draft · 1集"],
    [{ status: "draft", episode_count: 0 }, "draft · 1集"],
  ])("%j → %s", (item, line) => {
    expect(statusLine(item)).toBe(line);
  });
});
