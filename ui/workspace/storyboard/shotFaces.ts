// What the board and the shot inspector show of a shot: pure text rules, so
// the components only lay them out.

import { firstChars } from "../../core/fields";
import { imageOf, type ImageMap } from "../images/imageStates";
import { idKey, shotKey, type ShotRecord } from "../model/records";

/** The thumbnail's cycle class: position 0 → g1 … 5 → g6, 6 → g1 again. */
export function thumbCycleClass(position: number): string {
  return `g${(position % 6) + 1}`;
}

/** The caption's number: padded on the left with "0" to two characters. */
export function shotNoText(shotNo: number | undefined): string {
  return String(shotNo ?? "").padStart(2, "0");
}

/** The caption's scene: its first 8 characters, nothing when absent. */
export function sceneExcerpt(shot: ShotRecord): string {
  return firstChars(shot.scene ?? "", 8);
}

export function shotImage(images: ImageMap, shot: ShotRecord): string | undefined {
  return imageOf(images[idKey(shotKey(shot))]);
}
