// What a drama card shows, derived from one list item.

import { genresOf } from "../core/fields";
import type { DramaListItem } from "../core/records";

export const COVER_EMOJIS = ["🎬", "👑", "💍", "⚔️", "🌃", "💔", "🔥", "🌹"] as const;

/** The emoji of a card without a cover, by its 0-based position in the list. */
export function coverEmoji(position: number): string {
  return COVER_EMOJIS[position % COVER_EMOJIS.length];
}

/** The first two genres as tags, and how many more there are (0: no "+N" tag). */
export function genreTags(genre: unknown): { shown: string[]; more: number } {
  const all = genresOf(genre);
  return { shown: all.slice(0, 2), more: Math.max(0, all.length - 2) };
}

/** The status line, e.g. "已生成 · 24集"; a missing or zero episode count reads as 1. */
export function statusLine(item: Pick<DramaListItem, "status" | "episode_count">): string {
  const status = item.status === "review" ? "已生成" : (item.status ?? "");
  return `${status} · ${item.episode_count || 1}集`;
}

export function hasPendingCover(dramas: readonly DramaListItem[]): boolean {
  return dramas.some((item) => item.cover_pending === true);
}
