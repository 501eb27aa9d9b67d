// The shared result format: every benchmark step writes bench/out/<name>.json as
// { rows: [{ figure, unit, lowerIsBetter, ours: {label, samples}, comparator, target }] },
// and the driver turns all of them into bench/results.md and bench/results.json.
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export const BENCH_DIR = join(import.meta.dirname, "..");
export const OUT_DIR = join(BENCH_DIR, "out");

export function writeRows(name, rows) {
  mkdirSync(OUT_DIR, { recursive: true });
  writeFileSync(join(OUT_DIR, `${name}.json`), JSON.stringify({ rows }, null, 2) + "\n");
}

export function median(samples) {
  if (!samples.length) return null;
  const sorted = [...samples].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Three significant figures at most, without exponent notation for the ranges used here.
function fmt(value) {
  if (value === null || value === undefined || Number.isNaN(value)) return "—";
  const abs = Math.abs(value);
  const digits = abs >= 100 ? 0 : abs >= 10 ? 1 : abs >= 1 ? 2 : 3;
  return value.toFixed(digits);
}

function spread(side) {
  if (!side?.samples?.length) return "—";
  const s = side.samples;
  return `${fmt(Math.min(...s))} / ${fmt(median(s))} / ${fmt(Math.max(...s))}`;
}

function cell(text) {
  return String(text ?? "—").replace(/\|/g, "\\|");
}

/** The row scale.mjs and window-scale.mjs both write: one shot's poll update on a large board against rendering that board from scratch. */
export function pollUpdateRow(figure, pollUpdate, fullRender) {
  return {
    figure,
    unit: "ms",
    lowerIsBetter: true,
    ours: { label: "status answer parsed → card shows its image", samples: pollUpdate },
    comparator: { label: "re-rendering the board from scratch", samples: fullRender },
    target: "< 4 ms and ≤ 1/20 of comparator",
  };
}

export function summarize(row) {
  const ours = median(row.ours?.samples ?? []);
  const comparator = row.comparator ? median(row.comparator.samples ?? []) : null;
  const ratio = ours !== null && comparator ? ours / comparator : null;
  return { ours, comparator, ratio };
}

export function tableOf(entries) {
  const lines = [
    "| step | figure | unit | ours | comparator | ratio | runs | ours min / median / max | comparator min / median / max | target |",
    "|---|---|---|---|---|---|---|---|---|---|",
  ];
  for (const { step, row } of entries) {
    const { ours, comparator, ratio } = summarize(row);
    const runs = [row.ours?.samples?.length ?? 0, row.comparator?.samples?.length]
      .filter((n) => n !== undefined)
      .join(" / ");
    lines.push(
      "| " +
        [
          step,
          row.figure,
          row.unit,
          `${fmt(ours)} (${row.ours?.label ?? "ours"})`,
          row.comparator ? `${fmt(comparator)} (${row.comparator.label})` : "—",
          ratio === null ? "—" : `${ratio.toFixed(2)}×`,
          runs,
          spread(row.ours),
          spread(row.comparator),
          row.target ?? "—",
        ]
          .map(cell)
          .join(" | ") +
        " |",
    );
  }
  return lines.join("\n");
}

// The rows of the steps named (all of bench/out when none are), in step order.
function entriesOf(steps) {
  let names = steps;
  if (!names) {
    try {
      names = readdirSync(OUT_DIR)
        .filter((f) => f.endsWith(".json"))
        .map((f) => f.replace(/\.json$/, ""))
        .sort();
    } catch {
      names = []; // nothing ran
    }
  }
  const entries = [];
  for (const step of names) {
    let rows = [];
    try {
      ({ rows = [] } = JSON.parse(readFileSync(join(OUT_DIR, `${step}.json`), "utf8")));
    } catch {
      // the step wrote nothing
    }
    for (const row of rows) entries.push({ step, row });
  }
  return entries;
}

// Prints the table of a partial run's steps; the result files stay as they are.
export function printSteps(steps) {
  console.log(tableOf(entriesOf(steps)));
}

// Reads every bench/out/*.json and writes the two result files; answers the entries.
export function writeResults({ failedSteps = [], when = new Date() } = {}) {
  const entries = entriesOf(null);
  const notes = failedSteps.length
    ? `\nSteps that failed (see the run's log): ${failedSteps.join(", ")}.\n`
    : "";
  const md =
    `# Benchmark results\n\n${when.toISOString()}; medians of the counted rounds, ` +
    `both sides interleaved in one run; ratio = ours / comparator.\n${notes}\n` +
    tableOf(entries) +
    "\n";
  writeFileSync(join(BENCH_DIR, "results.md"), md);
  writeFileSync(
    join(BENCH_DIR, "results.json"),
    JSON.stringify(
      {
        when: when.toISOString(),
        failedSteps,
        rows: entries.map(({ step, row }) => ({ step, ...row, ...summarize(row) })),
      },
      null,
      2,
    ) + "\n",
  );
  return entries;
}
