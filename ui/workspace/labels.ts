// Texts and classes the episode tree, the script view and the palette derive
// from the records. Pure, so they are tested without rendering.

import { textField, type EpisodeRecord, type ImageState, type ShotRecord } from "./records";

/** "第 3 集" for an episode without a usable title. */
export function episodeNumberTitle(episode: EpisodeRecord): string {
  return `第 ${episode.episode_no ?? ""} 集`;
}

// A title often repeats the episode heading: 第, digits, 集 (ASCII digits only).
const LEADING_EPISODE_HEADING = /^第\s*[0-9]+\s*集\s*/;

/** The title an episode row shows. */
export function treeTitle(episode: EpisodeRecord): string {
  const title = (textField(episode.title) || episodeNumberTitle(episode)).replace(
    LEADING_EPISODE_HEADING,
    "",
  );
  return title === "" ? episodeNumberTitle(episode) : title;
}

const STATUS_CLASSES: Record<string, string> = {
  generating: "gen",
  queued: "queued",
  pending: "pending",
  failed: "failed",
};

const STATUS_MARKS: Record<string, string> = {
  gen: "⟳",
  queued: "·",
  pending: "待生成",
  failed: "✕",
};

/** The row class and end mark of an episode's status; none for a finished or unknown status. */
export function episodeStatus(status: string | undefined): { cls: string; mark: string } | null {
  const cls = STATUS_CLASSES[status ?? ""];
  return cls ? { cls, mark: STATUS_MARKS[cls] } : null;
}

const SHOT_DOTS: Record<string, string> = {
  draft: "draft",
  review: "review",
  approved: "approved",
  generating: "gen",
  failed: "fail",
};

/** The colour class of a shot's dot: the image state first, then the shot's own status. */
export function shotDotClass(shot: ShotRecord, image: ImageState | undefined): string {
  if (image?.status === "done") return "approved";
  if (image?.status === "generating") return "gen";
  return SHOT_DOTS[shot.status ?? ""] ?? "review";
}

export function firstChars(text: string, count: number): string {
  // Whole code points, so an emoji is never cut in half.
  return Array.from(text).slice(0, count).join("");
}

/** The dialogue shown in a shot row: the words after the speaker, 8 characters at most. */
export function dialogueExcerpt(dialogue: string | undefined): string {
  const text = textField(dialogue);
  const firstLine = text.split("\n", 1)[0];
  const colon = firstLine.search(/[:：]/);
  return firstChars(colon >= 0 ? text.slice(colon + 1) : text, 8);
}

/** Screenplay lines that hold something other than white space. */
export function screenplayLineCount(text: string): number {
  if (text === "") return 0;
  return text.split("\n").filter((line) => line.trim() !== "").length;
}

const SCENE_HEADING = /^(场景|场次|内景|外景|INT|EXT|第.{1,3}场)/i;

/** The first scene heading of a screenplay, trimmed, or none. */
export function firstSceneHeading(text: string): string | undefined {
  for (const line of text.split("\n")) {
    const trimmed = line.trim();
    if (SCENE_HEADING.test(trimmed)) return trimmed;
  }
  return undefined;
}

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
