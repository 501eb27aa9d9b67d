import { describe, expect, it } from "vitest";
import { eraOf, makeCast } from "../src/content/cast.js";
import { writeScreenplay } from "../src/content/screenplay.js";
import { splitScreenplay } from "../src/content/shots.js";
import { personEntries, worldDocument, type DramaSeed } from "../src/content/world.js";

const drama = (
  seed: number,
  genres: string[] = ["复仇"],
  logline = "重生回到三年前",
): DramaSeed => ({
  title: "重生之复仇千金",
  logline,
  genres,
  episodeCount: 6,
  durationSec: 90,
  seed,
  cast: makeCast(seed, eraOf(genres, logline)),
});

// The line classes the workspace renders (scene, narration, action, dialogue).
const KINDS: [string, RegExp][] = [
  ["scene", /^(场景|场次|第.{1,3}场|INT|EXT|内景|外景)|^【.*[场景].*】$/i],
  ["narration", /^(旁白|画外音|字幕|V\.?O)\s*[：:]/i],
  ["action", /^[(（].*[)）]$/],
  ["dialogue", /^([^：:，。！？]{1,8})\s*[：:]\s*(.+)$/],
];
const kindOf = (line: string) => KINDS.find(([, pattern]) => pattern.test(line.trim()))?.[0];

describe("generated content", () => {
  it("is the same for the same seed and differs between seeds", () => {
    expect(worldDocument(drama(7))).toBe(worldDocument(drama(7)));
    expect(writeScreenplay(drama(7), 1, "x")).toBe(writeScreenplay(drama(7), 1, "x"));
    expect(worldDocument(drama(7))).not.toBe(worldDocument(drama(8)));
    expect(writeScreenplay(drama(7), 1, "x")).not.toBe(writeScreenplay(drama(7), 1, "x", 1));
  });

  it("picks a period setting for period genres", () => {
    const modern = drama(3);
    const period = drama(3, ["宫斗"], "侯府嫡女重生");
    expect(worldDocument(period)).not.toContain("U盘");
    expect(writeScreenplay(period, 2, "y")).not.toContain("U盘");
    expect(period.cast.map((p) => p.name)).not.toEqual(modern.cast.map((p) => p.name));
  });

  it.each([1, 2, 3, 4, 5])(
    "writes a world document whose person entries read back (seed %i)",
    (seed) => {
      const d = drama(seed);
      const entries = personEntries(worldDocument(d));
      expect(entries.map((e) => e.name)).toEqual(d.cast.map((p) => p.name));
      expect(entries[0]!.meta).toEqual(["女主", `${d.cast[0]!.age}岁`]);
      expect(entries[0]!.description.some((line) => line.startsWith("外形："))).toBe(true);
      expect(new Set(d.cast.map((p) => p.name)).size).toBe(d.cast.length);
    },
  );

  it.each([1, 2, 3, 4, 5])("writes screenplays of recognised lines only (seed %i)", (seed) => {
    const lines = writeScreenplay(drama(seed), seed, "她回来了。")
      .split("\n")
      .filter((l) => l.trim());
    expect(lines.filter((l) => kindOf(l) === undefined)).toEqual([]);
    const kinds = new Set(lines.map(kindOf));
    expect([...kinds].sort()).toEqual(["action", "dialogue", "narration", "scene"]);
  });

  it("reads person entries by the document's own rules", () => {
    const doc = [
      "# 世界观",
      "**林晚 / 女主 · 25岁**",
      "",
      "林家大小姐。",
      "外形：**黑发**。",
      "",
      "**顾沉｜男主**",
      "### 场景",
      "**不是人物** 只是一句话",
    ].join("\n");
    expect(personEntries(doc)).toEqual([
      { name: "林晚", meta: ["女主", "25岁"], description: ["林家大小姐。", "外形：黑发。"] },
      { name: "顾沉", meta: ["男主"], description: [] },
    ]);
  });

  it("cuts a hand-written screenplay into shots with the scene they belong to", () => {
    const shots = splitScreenplay(
      "外景 江边 夜\n（雨落下）\n\n画外音：钟声。\n第2场 天台 晨 外\n小明 ：走吧。",
      [],
      1,
    );
    expect(shots.map((s) => [s.shot_no, s.scene, s.dialogue])).toEqual([
      [1, "外景 江边 夜", "（雨落下）"],
      [2, "外景 江边 夜", "画外音：钟声。"],
      [3, "天台 晨 外", "小明 ：走吧。"],
    ]);
    expect(shots[0]!.visual_prompt).toContain("夜景");
    expect(shots[2]!.visual_prompt).toContain("清晨");
  });
});
