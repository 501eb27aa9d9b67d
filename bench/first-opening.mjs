// The first opening of a drama in a new window against a later one, read off the screen: from
// the click on the gallery's card until the workspace's episode pane shows (its background
// over most of a region of it, so the loading state in between does not count). Each opening
// is split into the page's work until the workspace is in the DOM, the style and layout right
// after it (forced at once and timed), and the rest until the pixels change (painting and
// getting to the screen). A window opens its first drama either after the person has looked
// at the gallery for a while (the gallery's idle time warms the workspace's fonts) or as soon
// as the gallery shows; the later opening is the same drama again after going back.
// Usage (on an X display, in a network namespace of its own):
//   node bench/first-opening.mjs [plotloom-desktop built with automation]
import { join } from "node:path";
import { BENCH_BUILD, ROUNDS, freshHome, sleep } from "./lib/env.mjs";
import { call, startService } from "./lib/service.mjs";
import { click, clickToVisible, closeWindow, openWindow, shows, signIn } from "./lib/window.mjs";
import { median, writeRows } from "./lib/results.mjs";

const binary = process.argv[2] ?? join(BENCH_BUILD, "plotloom-desktop");
const WARM_UP = 1;
// How long the person looks at the gallery before opening a drama.
const LOOK_MS = 3000;
const CARD = ".dcard:not(.new)";
const LABEL = "plotloom-desktop";

// A part of the episode pane below its rows' start, and the pane's background colour as the
// style sheet gives it (read from the page, so a new palette needs no change here).
const NAV_REGION = "() => ({ x: 16, y: 140, w: 200, h: 300 })";
const NAV_COLOUR = `
  for (const sheet of document.styleSheets) {
    for (const rule of sheet.cssRules) {
      if (rule.selectorText !== ".wb-root .nav") continue;
      const [r, g, b] = rule.style.backgroundColor.match(/\\d+/g).map(Number);
      return [r, g, b].map((c) => c.toString(16).padStart(2, "0")).join("");
    }
  }
  return null;`;

// Notes, on the page's clock, when the click arrived and when the workspace's pane entered
// the DOM, and how long the style and layout forced right then took.
const WATCH_OPENING = `
  window.__opening = null;
  let clickedAt = null;
  document.addEventListener("click", () => (clickedAt = performance.now()), { capture: true, once: true });
  const observer = new MutationObserver(() => {
    if (!document.querySelector(".wb-root .nav")) return;
    observer.disconnect();
    const inDom = performance.now();
    void document.body.offsetHeight;
    window.__opening = { dom: inDom - clickedAt, styleLayout: performance.now() - inDom };
  });
  observer.observe(document.body, { subtree: true, childList: true });`;

let accounts = 0;
async function account() {
  accounts += 1;
  const email = `first-opening-${process.pid}-${accounts}@example.com`;
  const password = "bench-password-1";
  await call("POST", "/__dev/accounts", { email, password, balance_yuan: 1000 });
  const seeded = await call("POST", "/__dev/seed-drama", {
    email,
    episodes: 3,
    shotsPerEpisode: 12,
  });
  if (!seeded.ok) throw new Error(`seed-drama: ${seeded.error}`);
  return { email, password };
}

async function open(session, colour) {
  await session.execute(WATCH_OPENING);
  const ms = await clickToVisible(session, CARD, NAV_REGION, colour);
  const parts = await session.execute("return window.__opening;");
  if (!parts || parts.dom + parts.styleLayout > ms) {
    throw new Error(`the pane's colour showed before the workspace was in (${ms} ms)`);
  }
  return { ms, ...parts, rest: ms - parts.dom - parts.styleLayout };
}

const FIGURES = ["ms", "dom", "styleLayout", "rest"];
const samples = Object.fromEntries(
  ["looked", "straight", "later"].map((key) => [
    key,
    Object.fromEntries(FIGURES.map((f) => [f, []])),
  ]),
);

const service = await startService({ speed: 20 });
let colour = null;
try {
  for (let round = 0; round < WARM_UP + ROUNDS; round++) {
    for (const first of round % 2 === 0 ? ["looked", "straight"] : ["straight", "looked"]) {
      const { env, remove } = freshHome();
      const win = await openWindow(env, binary, ["--automation"]);
      try {
        await shows(win.session, ".lg-fld input");
        await signIn(win.session, await account(), CARD);
        colour ??= await win.session.execute(NAV_COLOUR);
        if (!colour) throw new Error("no background for the episode pane in the style sheets");
        if (first === "looked") await sleep(LOOK_MS);
        const firstOpening = await open(win.session, colour);
        await click(win.session, ".wb-root .brand");
        await shows(win.session, CARD);
        const later = await open(win.session, colour);
        console.log(
          `round ${round}${round < WARM_UP ? " (warm-up)" : ""} ${first}: first ${firstOpening.ms.toFixed(0)} ms ` +
            `(style and layout ${firstOpening.styleLayout.toFixed(0)}), later ${later.ms.toFixed(0)} ms ` +
            `(style and layout ${later.styleLayout.toFixed(0)})`,
        );
        if (round >= WARM_UP) {
          for (const f of FIGURES) {
            samples[first][f].push(firstOpening[f]);
            samples.later[f].push(later[f]);
          }
        }
      } finally {
        await closeWindow(win);
        remove();
      }
    }
  }
} finally {
  service.stop();
}

const SIDES = {
  looked: `${LABEL}, first opening after ${LOOK_MS / 1000} s on the gallery`,
  straight: `${LABEL}, first opening as soon as the gallery shows`,
  later: `${LABEL}, a later opening of the same drama`,
};
const PARTS = [
  ["ms", "open a drama: click → workspace pixels"],
  ["dom", "open a drama, of which the page's work until the workspace is in the DOM"],
  ["styleLayout", "open a drama, of which style and layout right after"],
  ["rest", "open a drama, of which painting and getting to the screen"],
];
const rows = [];
for (const first of ["looked", "straight"]) {
  for (const [f, figure] of PARTS) {
    rows.push({
      figure: `real window: ${figure}`,
      unit: "ms",
      lowerIsBetter: true,
      ours: { label: SIDES[first], samples: samples[first][f] },
      comparator: { label: SIDES.later, samples: samples.later[f] },
      target: first === "looked" && f === "ms" ? "≤ 1.5× comparator" : null,
    });
  }
}
writeRows("first-opening", rows);
for (const row of rows) {
  const ours = median(row.ours.samples);
  const other = median(row.comparator.samples);
  console.log(`${row.figure} (${row.ours.label}): ${ours?.toFixed(1)} vs ${other?.toFixed(1)} ms`);
}
