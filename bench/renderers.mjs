// The text renderers against fountain-js, the closest public screenplay parser:
// renderScriptDoc and renderBibleDoc over generated texts of 1,000, 10,000 and
// 100,000 lines, and fountain-js over a Fountain screenplay of the same length,
// in lines per millisecond, both sides interleaved in every round. Then single
// hostile lines (long blank runs) in characters per millisecond: a flat figure
// across sizes is linear time; the single dialogue pattern the renderer used
// before is the comparator there.
//
// Usage: node bench/renderers.mjs   (ROUNDS=n for more counted rounds)
// Writes bench/out/renderers.json. The renderers are TypeScript: Vite (from ui/)
// compiles them, with React in its production build as in the page.
process.env.NODE_ENV = "production";

import { createRequire } from "node:module";
import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { median, writeRows } from "./lib/results.mjs";

const uiDir = join(import.meta.dirname, "..", "ui");
const fromUi = createRequire(join(uiDir, "package.json"));
const ROUNDS = Number(process.env.ROUNDS ?? 10);
const WARM_UP = 2;

async function loadRenderers() {
  const vite = await import(pathToFileURL(fromUi.resolve("vite")).href);
  const server = await vite.createServer({
    root: uiDir,
    configFile: false,
    logLevel: "error",
    appType: "custom",
    server: { middlewareMode: true, hmr: false, ws: false },
    oxc: { jsx: { runtime: "automatic" } },
  });
  try {
    return await server.ssrLoadModule("/text/render.tsx");
  } finally {
    await server.close();
  }
}

const SCRIPT_LINES = [
  "第{n}场 林家客厅 夜 内",
  "",
  "（林晚推门而入，环顾四周）",
  "林晚：你终于来了。",
  "顾沉（冷笑）：好久不见，这一次我不会再让你们得逞。",
  "旁白：三年前的今天，她死在了这里。",
  "动作：顾沉放下咖啡杯",
  "她看着窗外，没有说话：心里很乱。",
  "",
  "【第{n}场 码头】",
  "画外音：远处传来钟声。",
  "INT. 林家客厅 - 夜",
];

const WORLD_LINES = [
  "## 第{n}章 背景",
  "豪门林家，**三年前**一场大火，烧掉了半座老宅。",
  "",
  "### 主要人物",
  "**角色{n} / 配角 · 25岁**",
  "林家旧部，**隐忍**果决。",
  "曾在码头做过三年账房。",
  "",
  "一段普通的设定说明，含有**粗体**和未配对的**星号。",
  "",
];

const FOUNTAIN_LINES = [
  "INT. LIN HOUSE - NIGHT {n}",
  "",
  "Lin Wan pushes the door open and looks around, *slowly*.",
  "",
  "LIN WAN",
  "(quietly)",
  "You finally came.",
  "",
  "GU CHEN",
  "Long time no see. This time I will not let you win.",
  "",
  "CUT TO:",
];

/** `count` lines cycling through `pattern`, "{n}" numbered by the line. */
function generatedLines(pattern, count) {
  const lines = [];
  for (let i = 0; i < count; i++) lines.push(pattern[i % pattern.length].replace("{n}", String(i)));
  return lines;
}

const generated = (pattern, count) => generatedLines(pattern, count).join("\n");

// fountain-js copies its whole token array for every block it adds, so one
// parse grows with the square of the text (8,000 lines: 0.6 s, 16,000: 4 s).
// It gets the screenplay in pieces of 1,200 lines (100 scenes), where it is
// linear: the comparison is with its best per-line rate.
const FOUNTAIN_PIECE = 1_200;

function fountainPieces(count) {
  const lines = generatedLines(FOUNTAIN_LINES, count);
  const pieces = [];
  for (let at = 0; at < lines.length; at += FOUNTAIN_PIECE) {
    pieces.push(lines.slice(at, at + FOUNTAIN_PIECE).join("\n"));
  }
  return pieces;
}

// Every sample starts from a collected heap, so that one side's garbage is not
// paid for by the next.
setFlagsFromString("--expose-gc");
const collectGarbage = runInNewContext("gc");

function timeMs(run) {
  collectGarbage();
  const start = performance.now();
  run();
  return performance.now() - start;
}

/**
 * Interleaved rounds of several sides (order alternating each round); answers
 * each side's throughput samples, `amount` / ms.
 */
function interleaved(sides, amount) {
  const samples = sides.map(() => []);
  for (let round = 0; round < WARM_UP + ROUNDS; round++) {
    const order = sides.map((_, i) => i);
    if (round % 2 === 1) order.reverse();
    for (const i of order) {
      const ms = timeMs(sides[i]);
      if (round >= WARM_UP) samples[i].push(amount / ms);
    }
  }
  return samples;
}

const { renderScriptDoc, renderBibleDoc } = await loadRenderers();
const { Fountain } = fromUi("fountain-js");
const fountainParse = (text) => new Fountain().parse(text, true);
const rows = [];
const fountainSide = (samples) => ({
  label: `fountain-js 1.2.4, same number of lines (in ${FOUNTAIN_PIECE}-line pieces)`,
  samples,
});

for (const count of [1_000, 10_000, 100_000]) {
  const script = generated(SCRIPT_LINES, count);
  const world = generated(WORLD_LINES, count);
  const fountain = fountainPieces(count);
  const [scriptRate, bibleRate, fountainRate] = interleaved(
    [
      () => renderScriptDoc(script),
      () => renderBibleDoc(world),
      // The outputs are kept, as one parse of the whole text would keep them.
      () => fountain.map(fountainParse),
    ],
    count,
  );
  const label = count.toLocaleString("en");
  for (const [name, samples] of [
    ["renderScriptDoc", scriptRate],
    ["renderBibleDoc", bibleRate],
  ]) {
    rows.push({
      figure: `${name}, ${label} lines`,
      unit: "lines/ms",
      lowerIsBetter: false,
      ours: { label: `${name} (ui/text)`, samples },
      comparator: fountainSide(fountainRate),
      target: "≥ 3× comparator",
    });
  }
}

// Hostile single lines: a dialogue head then a blank run that ends in a line
// separator (no dialogue after all), and a person header with a blank run and
// no separator. The comparator runs the single pattern the dialogue rule used
// before; sizes stay small for it, as its time grows with the square.
const BEFORE = /^([^：:，。！？]{1,8})\s*[：:]\s*(.+)$/;
for (const size of [5_000, 10_000, 20_000]) {
  const line = `甲：${" ".repeat(size)}说\u2028完`;
  const [oursRate, beforeRate] = interleaved(
    [() => renderScriptDoc(line), () => BEFORE.exec(line.trim())],
    line.length,
  );
  rows.push({
    figure: `renderScriptDoc, hostile line of ${size.toLocaleString("en")} blanks`,
    unit: "chars/ms",
    lowerIsBetter: false,
    ours: { label: "renderScriptDoc (whole row)", samples: oursRate },
    comparator: {
      label: "the one dialogue pattern used before (match only)",
      samples: beforeRate,
    },
    target: null,
  });
}
for (const size of [50_000, 100_000, 200_000]) {
  const dialogue = `甲：${" ".repeat(size)}说\u2028完`;
  const header = `**甲${" ".repeat(size)}乙**`;
  const [scriptRate, bibleRate] = interleaved(
    [() => renderScriptDoc(dialogue), () => renderBibleDoc(header)],
    size,
  );
  const label = size.toLocaleString("en");
  rows.push({
    figure: `renderScriptDoc, hostile line of ${label} blanks`,
    unit: "chars/ms",
    lowerIsBetter: false,
    ours: { label: "renderScriptDoc", samples: scriptRate },
    comparator: null,
    target: "flat across sizes (linear time)",
  });
  rows.push({
    figure: `renderBibleDoc, person header with ${label} blanks`,
    unit: "chars/ms",
    lowerIsBetter: false,
    ours: { label: "renderBibleDoc", samples: bibleRate },
    comparator: null,
    target: "flat across sizes (linear time)",
  });
}

writeRows("renderers", rows);
for (const row of rows) {
  const ours = median(row.ours.samples);
  const other = row.comparator ? median(row.comparator.samples) : null;
  const ratio = other ? `  ratio ${(ours / other).toFixed(2)}×` : "";
  console.log(
    `${row.figure}: ${ours.toFixed(1)} ${row.unit}` +
      (other ? ` vs ${other.toFixed(1)}${ratio}` : ""),
  );
}
