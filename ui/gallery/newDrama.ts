// The new-drama form without React: input filters, the arguments of
// `drama.create`, the submission and the texts that depend on the fields.

import type { CreateAnswer, Id } from "../core/api";
import { connectionFailure, refusal } from "../core/answers";

export interface NewDramaFields {
  title: string;
  logline: string;
  genres: string;
  episodes: string;
  minutes: string;
}

export const emptyFields: NewDramaFields = {
  title: "",
  logline: "",
  genres: "",
  episodes: "",
  minutes: "",
};

/** Genres are separated by runs of ASCII commas, full-width commas and whitespace; "、" is not a separator. */
export function splitGenres(text: string): string[] {
  return text.split(/[,，\s]+/).filter((piece) => piece !== "");
}

export function filterEpisodeCount(value: string): string {
  return value.replace(/[^0-9]/g, "");
}

/** Digits and "."; a second "." is dropped, so typing never leaves two. */
export function filterMinutes(value: string): string {
  const kept = value.replace(/[^0-9.]/g, "");
  const last = kept.lastIndexOf(".");
  return kept.indexOf(".") === last ? kept : kept.slice(0, last) + kept.slice(last + 1);
}

/**
 * Minutes to whole seconds, halves upwards. Computed on the decimal digits, as
 * binary floating point misses halves (1.025 minutes are 61.5 s, not 61.4999…).
 * No readable number (a lone ".") gives NaN.
 */
export function minutesToSeconds(minutes: string): number {
  const [, whole = "", fraction = ""] = /^\s*(\d*)(?:\.(\d*))?/.exec(minutes) ?? [];
  if (whole === "" && fraction === "") return NaN;
  const scale = 10n ** BigInt(fraction.length);
  const scaled = BigInt(whole + fraction) * 60n;
  return Number((2n * scaled + scale) / (2n * scale));
}

export const MISSING_FIELDS = "请填写剧名和一句话故事";

/** The error to show before anything is sent, or "" when the form may be sent. */
export function validate(fields: NewDramaFields): string {
  return fields.title.trim() === "" || fields.logline.trim() === "" ? MISSING_FIELDS : "";
}

/** The six arguments of `drama.create`, in order; absent values stay undefined, the tone always. */
export type CreateArgs = [
  title: string,
  logline: string,
  genre: string[],
  tone: undefined,
  episodeCount: number | undefined,
  durationSec: number | undefined,
];

export function buildCreateArgs(fields: NewDramaFields): CreateArgs {
  return [
    fields.title.trim(),
    fields.logline.trim(),
    splitGenres(fields.genres),
    undefined,
    fields.episodes === "" ? undefined : parseInt(fields.episodes, 10),
    fields.minutes === "" ? undefined : minutesToSeconds(fields.minutes),
  ];
}

export type CreateDrama = (...args: CreateArgs) => Promise<CreateAnswer>;

export type SubmitOutcome = { created: Id } | { error: string };

/** Sends a validated form; every failure becomes the message the dialog shows. */
export async function submitNewDrama(
  fields: NewDramaFields,
  create: CreateDrama,
): Promise<SubmitOutcome> {
  try {
    const reply = await create(...buildCreateArgs(fields));
    if (reply.ok === true) return { created: reply.drama_id as Id };
    return { error: refusal(reply, "生成失败") };
  } catch (err) {
    return { error: connectionFailure(err) };
  }
}

/** "⏳ 正在搭建 24 集骨架,马上进工作台…"; without a count the number and its spaces go. */
export function progressLine(episodes: string): string {
  const count = episodes === "" ? "" : ` ${parseInt(episodes, 10)} `;
  return `⏳ 正在搭建${count}集骨架,马上进工作台…`;
}
