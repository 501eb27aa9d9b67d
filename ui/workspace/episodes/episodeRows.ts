// Texts and classes of the episode tree's rows, derived from the records.
// Pure, so they are tested without rendering.

import { firstChars, textField } from "../../core/fields";
import type { EpisodeRecord, ImageState, ShotRecord } from "../model/records";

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

/** The dialogue shown in a shot row: the words after the speaker, 8 characters at most. */
export function dialogueExcerpt(dialogue: string | undefined): string {
  const text = textField(dialogue);
  const firstLine = text.split("\n", 1)[0];
  const colon = firstLine.search(/[:：]/);
  return firstChars(colon >= 0 ? text.slice(colon + 1) : text, 8);
}

// What a screen reader says for a status whose mark is a sign ("⟳", "·", "✕").
const STATUS_WORDS: Record<string, string> = {
  gen: "生成中",
  queued: "排队中",
  pending: "待生成",
  failed: "失败",
};

/** An episode row's name for screen readers: number, title, and status or number of shots. */
export function episodeRowName(episode: EpisodeRecord, shotCount: number): string {
  const status = episodeStatus(episode.status);
  const end = status ? STATUS_WORDS[status.cls] : `${shotCount} 个分镜`;
  return `EP${episode.episode_no ?? ""} ${treeTitle(episode)} · ${end}`;
}
