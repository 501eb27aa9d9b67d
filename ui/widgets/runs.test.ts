import { describe, expect, it } from "vitest";
import { inRun, runStarts } from "./runs";

describe("runs of a long list", () => {
  it.each([
    [0, []],
    [1, [0]],
    [25, [0]],
    [26, [0, 25]],
    [500, Array.from({ length: 20 }, (_, i) => i * 25)],
  ])("%i items start runs at %j", (count, starts) => {
    expect(runStarts(count)).toEqual(starts);
  });

  it("names a position only in the run that holds it", () => {
    expect([inRun(24, 0), inRun(25, 0), inRun(25, 25), inRun(49, 25), inRun(-1, 0)]).toEqual([
      24, -1, 25, 49, -1,
    ]);
  });
});
