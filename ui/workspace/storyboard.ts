// What the board, the shot inspector and the video view show of a shot:
// pure text and face rules, so the components only lay them out.

import { imageOf, type ImageMap } from "./imageStates";
import { firstChars } from "./labels";
import { idKey, shotKey, type ShotRecord } from "./records";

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

export interface VideoSegment {
  shot: ShotRecord;
  image: string | undefined;
  title: string;
  meta: string;
}

/**
 * The video view's two faces: null (the hint) while no shot has an image,
 * else one segment per shot, with or without an image.
 */
export function videoSegments(
  shots: readonly ShotRecord[],
  images: ImageMap,
): VideoSegment[] | null {
  if (!shots.some((shot) => shotImage(images, shot))) return null;
  return shots.map((shot, i) => ({
    shot,
    image: shotImage(images, shot),
    title: `片段 ${i + 1} · ${shot.dialogue ? firstChars(shot.dialogue, 24) : "—"}`,
    meta: `时长 ${shot.duration_sec || 5}s · 9:16 竖屏`,
  }));
}
