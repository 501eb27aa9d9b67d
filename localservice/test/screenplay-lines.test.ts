// The storyboard split against the shared table of screenplay lines
// (contract/screenplay-lines.json), which the window's renderer and the exporter are tested
// against too: a shot is cut from the lines the person sees as narration, action or dialogue.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { classify, splitScreenplay } from "../src/content/shots.js";

interface LineCase {
  line: string;
  kind: "scene" | "narration" | "action" | "dialogue" | "plain" | "gap";
  text: string;
}

const cases: LineCase[] = JSON.parse(
  readFileSync(new URL("../../contract/screenplay-lines.json", import.meta.url), "utf8"),
).lines;

describe("the storyboard split against the shared table of screenplay lines", () => {
  it.each(cases.filter((c) => c.kind !== "gap"))("$line ($kind)", (c) => {
    expect(classify(c.line.trim())).toBe(c.kind);
    // A scene heading starts a scene and makes no shot; every other line makes one.
    const shots = splitScreenplay(`${c.line}\n林晚：好。`, [], 1);
    if (c.kind === "scene") {
      expect(shots).toHaveLength(1);
      expect(shots[0].scene).not.toBe("序场");
    } else {
      expect(shots.map((shot) => shot.dialogue)).toEqual([c.line.trim(), "林晚：好。"]);
    }
  });

  it("makes no shot of a blank line", () => {
    const blanks = cases.filter((c) => c.kind === "gap").map((c) => c.line);
    expect(splitScreenplay(blanks.join("\n"), [], 1)).toEqual([]);
  });
});
