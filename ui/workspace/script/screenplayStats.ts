// What the script view and its inspector count in a screenplay text.

import { classifyScreenplayLine } from "../../text/screenplayLines";

/** Screenplay lines that hold something other than white space. */
export function screenplayLineCount(text: string): number {
  if (text === "") return 0;
  return text.split("\n").filter((line) => line.trim() !== "").length;
}

/** The first scene heading of a screenplay as the screenplay view shows it, or none. */
export function firstSceneHeading(text: string): string | undefined {
  for (const raw of text.split("\n")) {
    const line = classifyScreenplayLine(raw);
    if (line.kind === "scene") return line.text;
  }
  return undefined;
}
