// The shared table of screenplay lines (contract/screenplay-lines.json) that every reader of
// a screenplay is tested against.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { ScreenplayLine } from "../text/screenplayLines";

export interface ScreenplayLineCase extends ScreenplayLine {
  line: string;
  note?: string;
}

export const screenplayLineCases: ScreenplayLineCase[] = JSON.parse(
  readFileSync(
    join(dirname(fileURLToPath(import.meta.url)), "../../contract/screenplay-lines.json"),
    "utf8",
  ),
).lines;
