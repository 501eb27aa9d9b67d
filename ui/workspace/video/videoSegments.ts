// How the video view turns the current shots into segments. Pure.

import { firstChars } from "../../core/fields";
import type { ImageMap } from "../images/imageStates";
import type { ShotRecord } from "../model/records";
import { shotImage } from "../storyboard/shotFaces";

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
