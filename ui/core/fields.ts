// Reading fields of service records: a field of another type reads as absent,
// so an odd reply cannot break a screen.

/** A text field as shown: absent, or of another type, it reads as empty. */
export function textField(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/** A genre list, read the same way by the gallery and the workspace: a field of another type reads as none, and so does an entry that is not a text. */
export function genresOf(genre: unknown): string[] {
  return Array.isArray(genre) ? genre.filter((entry) => typeof entry === "string") : [];
}

export function firstChars(text: string, count: number): string {
  // Whole code points, so an emoji is never cut in half.
  return Array.from(text).slice(0, count).join("");
}
