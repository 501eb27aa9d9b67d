import { describe, expect, it } from "vitest";
import type { DramaRecord } from "./records";
import { currentShots, episodesOf } from "./selectors";
import { initialState } from "./state";

// A component that reads one piece redraws when the piece is a different value: the lists
// selected from a state must be the same value while what they come from is unchanged.
describe("selected lists", () => {
  const shots = [{ shot_id: "a" }];
  const states: Array<[string, DramaRecord | null]> = [
    ["no drama yet", null],
    ["a drama without episodes or shots", { id: 1, episodes: [] }],
    ["an episode without shots", { id: 1, episodes: [{ id: 2, episode_no: 1, status: "review" }] }],
    ["an episode's shots", { id: 1, episodes: [{ id: 2, episode_no: 1, status: "x", shots }] }],
  ];
  it.each(states)("are the same value each time for %s", (_, drama) => {
    const state = { ...initialState(), dramaRecord: drama };
    const again = { ...state, selectedShotIndex: 3 }; // another change, same drama
    expect(currentShots(again)).toBe(currentShots(state));
    expect(episodesOf(again)).toBe(episodesOf(state));
  });
});
