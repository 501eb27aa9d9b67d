// Responsiveness in the real window: the caret's CPU cost (ticks of the whole process tree
// over 10 s with a focused field) and click-to-visible, in plotloom-desktop against the
// minimal WebKitGTK window (a focused textarea on a dark page; a page that shows a fixed
// overlay on click). One window at a time, sides interleaved in every round.
// Usage (on an X display, in a network namespace of its own):
//   node bench/responsiveness.mjs [plotloom-desktop built with automation]
// BENCH_BASELINE=<another automation build> adds that build as a third side in every round
// (before/after figures of a change).
import { join } from "node:path";
import { BENCH_BUILD, MINIMAL, PAGES, ROUNDS, freshHome } from "./lib/env.mjs";
import { accountWithDrama, startService } from "./lib/service.mjs";
import {
  caretTicks,
  CENTRE,
  click,
  clickText,
  clickToVisible,
  closeWindow,
  focus,
  openWindow,
  PALETTE_AREA,
  rectOf,
  shows,
  signIn,
} from "./lib/window.mjs";
import { writeRows } from "./lib/results.mjs";
import { waitFor } from "../e2e/window/webdriver.mjs";

const binary = process.argv[2] ?? join(BENCH_BUILD, "plotloom-desktop");
// Each round drives every screen of the window, so this step may be given fewer rounds.
const rounds = Number(process.env.RESPONSIVENESS_ROUNDS ?? ROUNDS);
const CARET_SECONDS = Number(process.env.CARET_SECONDS ?? 10);
const CLICKS_PER_ROUND = Number(process.env.CLICKS_PER_ROUND ?? 3);
const log = (...parts) => console.log(...parts);

const baseline = process.env.BENCH_BASELINE;
const CARET_UNIT = `ticks/${CARET_SECONDS}s`;
// side → figure → samples
const caret = { minimal: {}, ours: {}, baseline: {} };
const clicks = { minimal: {}, ours: {}, baseline: {} };
const note = (table, key, value) => (table[key] ??= []).push(value);
// A click whose change never shows on screen is reported and costs its sample only, so the
// other figures of the run survive it.
const orMissing = (what, measuring) =>
  measuring.catch((error) => {
    console.error(`${what}: ${error.message}`);
    return null;
  });

async function minimalSide(counted) {
  const { env, remove } = freshHome();
  const win = await openWindow(env, MINIMAL, [
    "--automation",
    "--serve",
    PAGES,
    "app://localhost/textarea/index.html",
  ]);
  try {
    const { session } = win;
    await shows(session, "textarea");
    await focus(session, "textarea");
    const ticks = await caretTicks(win, CARET_SECONDS);
    log(`minimal textarea: ${ticks} ticks`);
    if (counted) note(caret.minimal, "minimal", ticks);

    await session.navigate("app://localhost/overlay/index.html");
    await shows(session, "#open");
    for (let i = 0; i < CLICKS_PER_ROUND; i++) {
      const ms = await orMissing("minimal overlay", clickToVisible(session, "#open", CENTRE));
      await shows(session, "#overlay");
      log(`minimal overlay: ${ms?.toFixed(1)} ms`);
      if (counted && ms !== null) note(clicks.minimal, "minimal", ms);
      await session.execute("document.getElementById('overlay').remove()");
    }
  } finally {
    await closeWindow(win);
    remove();
  }
}

async function ourSide(counted, account, side) {
  const { env, remove } = freshHome();
  const win = await openWindow(env, side === "ours" ? binary : baseline, ["--automation"]);
  const { session } = win;
  const measureCaret = async (key, css) => {
    await shows(session, css);
    await focus(session, css);
    const ticks = await caretTicks(win, CARET_SECONDS);
    log(`${side} ${key}: ${ticks} ticks`);
    if (counted) note(caret[side], key, ticks);
  };
  const measureClick = async (key, clickCss, region, visibleCss, undo) => {
    for (let i = 0; i < CLICKS_PER_ROUND; i++) {
      const ms = await orMissing(key, clickToVisible(session, clickCss, region));
      await shows(session, visibleCss);
      log(`${side} ${key}: ${ms?.toFixed(1)} ms`);
      if (counted && ms !== null) note(clicks[side], key, ms);
      await undo();
    }
  };
  // Clicked again until the dialog is gone: it may still be drawing its buttons (settings
  // reads the profile first).
  const cancelDialog = () =>
    waitFor(
      async () => {
        await clickText(session, ".modal button", "取消");
        return session.execute("return !document.querySelector('.modal')");
      },
      { what: "the dialog to close", timeoutMs: 60000, intervalMs: 200 },
    );
  const gone = (css) =>
    shows(session, `body:not(:has(${css}))`).catch(() => {
      throw new Error(`${css} did not close`);
    });

  try {
    // Sign-in screen.
    await measureCaret("sign-in: e-mail field", ".lg-fld input");
    await signIn(session, account, ".dcard.new");

    // Gallery: the settings and new-drama dialogs.
    await measureClick("settings dialog", "button[title='设置']", CENTRE, ".modal", cancelDialog);
    await click(session, "button[title='设置']");
    await measureCaret("settings dialog: nickname field", ".modal input");
    await cancelDialog();
    await measureClick("new-drama dialog", ".dcard.new", CENTRE, ".modal", cancelDialog);
    await click(session, ".dcard.new");
    await measureCaret("new-drama dialog: title field", ".modal input");
    await cancelDialog();

    // Workspace: the palette, the add-episode dialog, a tab switch, the script editor, a shot.
    await session.execute("document.querySelector('.dcard:not(.new)').click()");
    await shows(session, ".wb-root .wh");
    const closePalette = async () => {
      await session.execute("document.querySelector('.cmdk-bg').click()");
      await gone(".cmdk");
    };
    await measureClick("palette", ".kbar", PALETTE_AREA, ".cmdk", closePalette);
    await click(session, ".kbar");
    await measureCaret("palette: search field", ".cmdk input");
    await closePalette();
    await session.execute("document.querySelector('.ep-add').click()");
    await measureCaret("add-episode dialog: outline field", ".modal textarea");
    await cancelDialog();

    const tab = (n) => `.wh .tab:nth-child(${n})`;
    await session.execute(`document.querySelector("${tab(1)}").click()`);
    await shows(session, `${tab(1)}.on`);
    const tabSwitch = "tab switch (world → screenplay)";
    await measureClick(tabSwitch, tab(2), CENTRE, `${tab(2)}.on`, async () => {
      await session.execute(`document.querySelector("${tab(1)}").click()`);
      await shows(session, `${tab(1)}.on`);
    });
    await session.execute(`document.querySelector("${tab(2)}").click()`);
    await shows(session, `${tab(2)}.on`);
    await clickText(session, "button", "编辑原文");
    await measureCaret("script editor", ".script-editor");
    await session.execute("document.activeElement.blur()");

    await session.execute(`document.querySelector("${tab(3)}").click()`);
    await shows(session, ".board .card");
    const shots = await session.execute("return document.querySelectorAll('.board .card').length");
    boardShots = shots;
    for (let i = 0; i < CLICKS_PER_ROUND; i++) {
      // A different card each time, far down the board, scrolled into view first.
      await session.execute(
        `document.querySelectorAll('[data-bench-target]').forEach((e) => e.removeAttribute('data-bench-target'));
         const cards = document.querySelectorAll('.board .card:not(.sel)');
         const card = cards[Math.floor(cards.length * (0.5 + 0.1 * arguments[0]))] || cards[0];
         card.setAttribute('data-bench-target', '');
         card.scrollIntoView({ block: 'center', behavior: 'instant' });`,
        i,
      );
      const ms = await orMissing(
        "shot selection",
        clickToVisible(session, "[data-bench-target]", rectOf("[data-bench-target]")),
      );
      if (ms !== null) await shows(session, "[data-bench-target].sel");
      log(`${side} shot selection: ${ms?.toFixed(1)} ms`);
      if (counted && ms !== null) note(clicks[side], "shot selection", ms);
    }
  } finally {
    await closeWindow(win);
    remove();
  }
}

let boardShots = 0;
const service = await startService();
try {
  const account = await accountWithDrama();
  log(`account ${account.email}, ${account.seeded ? "seeded" : "ordinary API"} drama`);
  for (let round = 0; round <= rounds; round++) {
    log(`round ${round}${round ? "" : " (warm-up)"}`);
    const counted = round > 0;
    const sides = [() => minimalSide(counted), () => ourSide(counted, account, "ours")];
    if (baseline) sides.push(() => ourSide(counted, account, "baseline"));
    const shift = round % sides.length;
    for (const side of [...sides.slice(shift), ...sides.slice(0, shift)]) await side();
  }
} finally {
  service.stop();
}

const minimalCaret = {
  label: "minimal window, focused textarea",
  samples: caret.minimal.minimal ?? [],
};
const minimalClick = {
  label: "minimal window, fixed overlay",
  samples: clicks.minimal.minimal ?? [],
};
const LABELS = { ours: "plotloom-desktop", baseline: "plotloom-desktop, baseline build" };
const rows = [];
for (const side of baseline ? ["ours", "baseline"] : ["ours"]) {
  for (const [key, samples] of Object.entries(caret[side])) {
    rows.push({
      figure: `caret CPU, ${key}`,
      unit: CARET_UNIT,
      lowerIsBetter: true,
      ours: { label: LABELS[side], samples },
      comparator: minimalCaret,
      target: "≤ 1.5× comparator",
    });
  }
  for (const [key, samples] of Object.entries(clicks[side])) {
    const what = key === "shot selection" ? `shot selection on a ${boardShots}-shot board` : key;
    rows.push({
      figure: `click-to-visible, ${what}`,
      unit: "ms",
      lowerIsBetter: true,
      ours: { label: LABELS[side], samples },
      comparator: minimalClick,
      target: "≤ 2× comparator",
    });
  }
}
writeRows("responsiveness", rows);
