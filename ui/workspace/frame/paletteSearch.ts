// The command palette's shot search. Pure, so it is tested without rendering.

import { firstChars, textField } from "../../core/fields";
import type { ShotRecord } from "../model/records";

/** The palette's shot results: at most 5, by dialogue or shot number, case-sensitive. */
export function paletteShots(
  shots: readonly ShotRecord[],
  query: string,
): { shot: ShotRecord; position: number; label: string }[] {
  if (query === "") return [];
  const results = [];
  for (let position = 0; position < shots.length && results.length < 5; position++) {
    const shot = shots[position];
    const dialogue = textField(shot.dialogue);
    const number = shot.shot_no === undefined ? "" : String(shot.shot_no);
    if (dialogue.includes(query) || number.includes(query)) {
      results.push({ shot, position, label: `镜头 ${number} · ${firstChars(dialogue, 16)}` });
    }
  }
  return results;
}
