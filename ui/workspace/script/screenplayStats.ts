// What the script view and its inspector count in a screenplay text.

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
