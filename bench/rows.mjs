// Writes one benchmark's rows to bench/out/<name>.json in the shared result format
// (figure, unit, lowerIsBetter, ours, comparator, target). Stands in for the
// driver's bench/lib/results.mjs until the two meet.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export function writeRows(name, rows) {
  const dir = join(import.meta.dirname, "out");
  mkdirSync(dir, { recursive: true });
  writeFileSync(
    join(dir, `${name}.json`),
    JSON.stringify({ rows }, null, 2) + "\n",
  );
}

export const median = (samples) => {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
