// A large drama in the real window (JavaScriptCore, WebKitGTK's own rendering), as
// scale.mjs measures it in Chromium: opening the workspace of 100 episodes × 60 shots against
// one of a single 60-shot episode (a fresh window per opening, the two alternating);
// switching episodes; rendering a 500-shot board against one shot's poll update on it; the
// window's PSS after opening each drama. Times run inside the page, from the click to the DOM
// change that shows the result.
// Usage (on an X display, in a network namespace of its own):
//   node bench/window-scale.mjs [plotloom-desktop built with automation]
import { join } from "node:path";
import { BENCH_BUILD, ROUNDS, freshHome, sleep } from "./lib/env.mjs";
import { call, startService } from "./lib/service.mjs";
import { pssMiB, treeOf } from "./lib/procs.mjs";
import { closeWindow, openWindow, shows, signIn, timeUntilInWindow } from "./lib/window.mjs";
import {
  DRAMA_ANSWER_IN,
  DRAMA_BODY_IN,
  NOTE_DRAMA_BODY,
  TIME_DECODE_PARSE,
} from "./lib/page-scripts.mjs";
import { bigAgainstSmall, noteOpening, openingRows, openingSamples } from "./lib/opening.mjs";
import { median, writeRows, pollUpdateRow } from "./lib/results.mjs";

const binary = process.argv[2] ?? join(BENCH_BUILD, "plotloom-desktop");
const WARM_UP = 1;
const BIG = { episodes: 100, shots: 60 };
const LABEL = "plotloom-desktop";
const log = (...parts) => console.log(...parts);

const nth = (selector, index = 0) =>
  `return document.querySelectorAll(${JSON.stringify(selector)})[${index}];`;
const tab = (label) =>
  `return [...document.querySelectorAll(".wh .tab")].find((t) => t.textContent.includes(${JSON.stringify(label)}));`;

let accounts = 0;
async function account(episodes, shotsPerEpisode) {
  accounts += 1;
  const email = `scale-${process.pid}-${accounts}@example.com`;
  const password = "bench-password-1";
  await call("POST", "/__dev/accounts", { email, password, balance_yuan: 1000 });
  const seeded = await call("POST", "/__dev/seed-drama", { email, episodes, shotsPerEpisode });
  if (!seeded.ok) throw new Error(`seed-drama: ${seeded.error}`);
  return { email, password };
}

async function signedIn(who) {
  const { env, remove } = freshHome();
  const win = await openWindow(env, binary, ["--automation"]);
  await shows(win.session, ".lg-fld input");
  await signIn(win.session, who);
  return {
    ...win,
    close: async () => {
      await closeWindow(win);
      remove();
    },
  };
}

const openDrama = (session, episodes) =>
  timeUntilInWindow(
    session,
    nth(".dcard:not(.new)"),
    `return document.querySelectorAll(".wb-root .ep-row").length === ${episodes};`,
  );

const service = await startService({ speed: 20 });
const rows = [];
try {
  const big = await account(BIG.episodes, BIG.shots);
  const small = await account(1, BIG.shots);
  const wide = await account(1, 500);

  // Opening and PSS.
  const opening = openingSamples();
  const pss = { big: [], small: [] };
  for (let round = 0; round < WARM_UP + ROUNDS; round++) {
    for (const side of round % 2 === 0 ? ["big", "small"] : ["small", "big"]) {
      const win = await signedIn(side === "big" ? big : small);
      try {
        await win.session.execute(`${TIME_DECODE_PARSE}; ${NOTE_DRAMA_BODY}`);
        const ms = await openDrama(win.session, side === "big" ? BIG.episodes : 1);
        const answer = await win.session.execute(DRAMA_ANSWER_IN);
        const body = await win.session.execute(DRAMA_BODY_IN);
        const decoding = await win.session.execute("return window.__decodeParseMs;");
        await sleep(3000);
        const program = treeOf(win.driver.child.pid).find((p) => p !== win.driver.child.pid);
        const mib = pssMiB(program);
        log(
          `open ${side}: ${ms.toFixed(0)} ms (answer in at ${answer} ms, decoded and parsed in ${decoding} ms), ${mib.toFixed(0)} MiB`,
        );
        if (round >= WARM_UP) {
          noteOpening(opening, side, { ms, answer, body, decoding });
          pss[side].push(mib);
        }
      } finally {
        await win.close();
      }
    }
  }
  const sides = {
    big: `${LABEL}, ${BIG.episodes} episodes × ${BIG.shots} shots`,
    small: `${LABEL}, 1 episode × ${BIG.shots} shots`,
  };
  const pair = (figure, unit, samples) => bigAgainstSmall(figure, unit, samples, sides);
  rows.push(...openingRows(opening, "real window: ", sides));
  rows.push(pair("real window: PSS after opening (whole tree)", "MiB", pss));

  // Switching episodes on the big drama's board.
  {
    const win = await signedIn(big);
    try {
      await openDrama(win.session, BIG.episodes);
      await timeUntilInWindow(
        win.session,
        tab("分镜板"),
        `return document.querySelector(".board .card") !== null;`,
      );
      const samples = [];
      for (let round = 0; round < WARM_UP + ROUNDS; round++) {
        const target = 1 + (round % (BIG.episodes - 1));
        const ms = await timeUntilInWindow(
          win.session,
          nth(".ep-row", target),
          `const row = document.querySelectorAll(".ep-row")[${target}];
           return row.classList.contains("open") && document.querySelectorAll(".board .card").length === ${BIG.shots};`,
        );
        log(`switch: ${ms.toFixed(1)} ms`);
        if (round >= WARM_UP) samples.push(ms);
      }
      rows.push({
        figure: `real window: switch episodes, ${BIG.episodes} × ${BIG.shots} drama, storyboard shown`,
        unit: "ms",
        lowerIsBetter: true,
        ours: { label: LABEL, samples },
        comparator: null,
        target: null,
      });
    } finally {
      await win.close();
    }
  }

  // The 500-shot board: a full render against one shot's poll update.
  {
    const win = await signedIn(wide);
    const { session } = win;
    try {
      await openDrama(session, 1);
      await session.execute(
        `window.__pollAnswers = [];
         const json = Response.prototype.json;
         Response.prototype.json = async function () {
           const value = await json.call(this);
           if (/\\/shots\\/[^/]+\\/image$/.test(this.url) && value?.status === "done") {
             window.__pollAnswers.push(performance.now());
           }
           return value;
         };`,
      );
      const fullRender = [];
      const pollUpdate = [];
      for (let round = 0; round < WARM_UP + ROUNDS; round++) {
        await timeUntilInWindow(
          session,
          tab("剧本"),
          `return document.querySelector(".board") === null;`,
        );
        const full = await timeUntilInWindow(
          session,
          tab("分镜板"),
          `return document.querySelectorAll(".board .card").length === 500;`,
        );
        await session.execute(`document.querySelectorAll(".board .card")[${round}].click();`);
        await shows(session, `.board .card:nth-child(${round + 1}).sel`);
        const update = await session.executeAsync(
          `const index = ${round};
           const card = () => document.querySelectorAll(".board .card")[index];
           const done = new Promise((resolve) => {
             const observer = new MutationObserver(() => {
               if (card().querySelector("img") === null) return;
               observer.disconnect();
               resolve(performance.now() - window.__pollAnswers.at(-1));
             });
             observer.observe(document.querySelector(".board"), { subtree: true, childList: true });
           });
           [...document.querySelectorAll(".insp .if button")].find((b) => b.textContent.includes("生成首帧")).click();
           return await done;`,
        );
        log(`full ${full.toFixed(1)} ms, poll update ${update.toFixed(2)} ms`);
        if (round >= WARM_UP) {
          fullRender.push(full);
          pollUpdate.push(update);
        }
      }
      rows.push({
        figure: "real window: render the 500-shot board (switch to the storyboard tab)",
        unit: "ms",
        lowerIsBetter: true,
        ours: { label: LABEL, samples: fullRender },
        comparator: null,
        target: null,
      });
      rows.push(
        pollUpdateRow(
          "real window: one shot's poll update on the 500-shot board",
          pollUpdate,
          fullRender,
        ),
      );
    } finally {
      await win.close();
    }
  }
} finally {
  service.stop();
}
writeRows("window-scale", rows);
for (const row of rows) {
  const ours = median(row.ours.samples);
  const other = row.comparator ? median(row.comparator.samples) : null;
  log(`${row.figure}: ${ours?.toFixed(1)} ${row.unit}` + (other ? ` vs ${other.toFixed(1)}` : ""));
}
