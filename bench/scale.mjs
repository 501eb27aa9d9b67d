// A large drama in the page (Chromium through Playwright, against the local
// service): opening the workspace of 100 episodes × 60 shots against one of a
// single 60-shot episode; switching episodes; rendering a 500-shot board; one
// shot's poll update on that board against re-rendering the board from
// scratch; page heap and the browser's PSS after opening each drama.
//
// Usage: node bench/scale.mjs   (ROUNDS=n or BENCH_ROUNDS=n for another number of counted rounds)
// Writes bench/out/scale.json. Times run inside the page, from the click to the
// DOM change that shows the result (a MutationObserver), so no driver round
// trip is counted.
import {
  DRAMA_ANSWER_IN,
  DRAMA_BODY_IN,
  NOTE_DRAMA_BODY,
  TIME_DECODE_PARSE,
} from "./lib/page-scripts.mjs";
import { bigAgainstSmall, noteOpening, openingRows, openingSamples } from "./lib/opening.mjs";
import { median, writeRows, pollUpdateRow } from "./lib/results.mjs";
import { nth, pageHeapMiB, startRig, tab, timeUntil } from "./page-rig.mjs";

const ROUNDS = Number(process.env.ROUNDS ?? process.env.BENCH_ROUNDS ?? 10);
const WARM_UP = 2;
const rig = await startRig({ speed: 20 });
const rows = [];
// Short dramas commonly run 60 to 100 episodes: the big drama is the normal case.
const EPISODES = 100;

/** Opens the account's only drama from the gallery: ms until its episode tree is complete. */
async function openFromGallery(page, episodes) {
  await page.locator(".dcard:not(.new)").first().waitFor();
  return timeUntil(
    page,
    nth(".dcard:not(.new)"),
    `return document.querySelectorAll(".wb-root .ep-row").length === ${episodes};`,
  );
}

async function backToGallery(page) {
  await page.locator(".wb-root .brand").click();
  await page.locator(".dcard:not(.new)").first().waitFor();
}

const big = await rig.account();
await rig.seedDrama(big.email, EPISODES, 60);
const small = await rig.account();
await rig.seedDrama(small.email, 1, 60);
const wide = await rig.account();
await rig.seedDrama(wide.email, 1, 500);

// Opening, heap and PSS: a fresh browser per opening, the two dramas alternating.
{
  const opening = openingSamples();
  const heap = { big: [], small: [] };
  const pss = { big: [], small: [] };
  for (let round = 0; round < WARM_UP + ROUNDS; round++) {
    const order = round % 2 === 0 ? ["big", "small"] : ["small", "big"];
    for (const side of order) {
      const browser = await rig.launch();
      const page = await rig.pageFor(browser, side === "big" ? big.token : small.token);
      await page.goto(rig.appUrl);
      await page.evaluate(`(() => { ${TIME_DECODE_PARSE}; ${NOTE_DRAMA_BODY} })()`);
      const ms = await openFromGallery(page, side === "big" ? EPISODES : 1);
      const answer = await page.evaluate(`(() => { ${DRAMA_ANSWER_IN} })()`);
      const body = await page.evaluate(`(() => { ${DRAMA_BODY_IN} })()`);
      const decoding = await page.evaluate("window.__decodeParseMs");
      const mib = await pageHeapMiB(page);
      const tree = rig.browserPss();
      if (round >= WARM_UP) {
        noteOpening(opening, side, { ms, answer, body, decoding });
        heap[side].push(mib);
        pss[side].push(tree);
      }
      await browser.close();
    }
  }
  const sides = {
    big: `drama of ${EPISODES} episodes × 60 shots`,
    small: "drama of 1 episode × 60 shots",
  };
  const pair = (figure, unit, samples) => bigAgainstSmall(figure, unit, samples, sides);
  rows.push(...openingRows(opening, "", sides));
  rows.push(pair("page JS heap after opening (after GC)", "MiB", heap));
  rows.push(pair("Chromium PSS after opening (whole tree)", "MiB", pss));
}

const browser = await rig.launch();

// Switching episodes on the big drama's board.
{
  const page = await rig.pageFor(browser, big.token);
  await page.goto(rig.appUrl);
  await openFromGallery(page, EPISODES);
  await timeUntil(page, tab("分镜板"), `return document.querySelector(".board .card") !== null;`);
  const samples = [];
  for (let round = 0; round < WARM_UP + ROUNDS; round++) {
    const target = 1 + (round % (EPISODES - 1));
    const ms = await timeUntil(
      page,
      nth(".ep-row", target),
      `const row = document.querySelectorAll(".ep-row")[${target}];
       return row.classList.contains("open") && document.querySelectorAll(".board .card").length === 60;`,
    );
    if (round >= WARM_UP) samples.push(ms);
  }
  rows.push({
    figure: `switch episodes, ${EPISODES} × 60 drama, storyboard shown`,
    unit: "ms",
    lowerIsBetter: true,
    ours: { label: "plotloom UI in Chromium", samples },
    comparator: null,
    target: null,
  });
  await page.context().close();
}

// The 500-shot board: a full render (tab switch back to the board) against one
// shot's poll update (the image status answer arriving until the card shows
// its image), rounds alternating.
{
  const stampPollAnswers = () => {
    window.__pollAnswers = [];
    const json = Response.prototype.json;
    Response.prototype.json = async function () {
      const value = await json.call(this);
      if (/\/shots\/[^/]+\/image$/.test(this.url) && value?.status === "done") {
        window.__pollAnswers.push(performance.now());
      }
      return value;
    };
  };
  const page = await rig.pageFor(browser, wide.token, [stampPollAnswers]);
  await page.goto(rig.appUrl);
  await openFromGallery(page, 1);
  const fullRender = [];
  const pollUpdate = [];
  for (let round = 0; round < WARM_UP + ROUNDS; round++) {
    await timeUntil(page, tab("剧本"), `return document.querySelector(".board") === null;`);
    const full = await timeUntil(
      page,
      tab("分镜板"),
      `return document.querySelectorAll(".board .card").length === 500;`,
    );
    // Start card `round`'s image and wait for its poll (8 s in the page).
    const card = page.locator(".board .card").nth(round);
    await card.click();
    await page
      .locator(".insp")
      .getByRole("button", { name: /生成首帧/ })
      .click();
    const update = await page.evaluate(
      (index) =>
        new Promise((resolve) => {
          const card = () => document.querySelectorAll(".board .card")[index];
          const observer = new MutationObserver(() => {
            if (card().querySelector("img") === null) return;
            observer.disconnect();
            resolve(performance.now() - window.__pollAnswers.at(-1));
          });
          observer.observe(document.querySelector(".board"), {
            subtree: true,
            childList: true,
          });
        }),
      round,
    );
    if (round >= WARM_UP) {
      fullRender.push(full);
      pollUpdate.push(update);
    }
  }
  rows.push({
    figure: "render the 500-shot board (switch to the storyboard tab)",
    unit: "ms",
    lowerIsBetter: true,
    ours: { label: "plotloom UI in Chromium", samples: fullRender },
    comparator: null,
    target: null,
  });
  rows.push(pollUpdateRow("one shot's poll update on the 500-shot board", pollUpdate, fullRender));
}

await browser.close();
await rig.close();
writeRows("scale", rows);
for (const row of rows) {
  const ours = median(row.ours.samples);
  const other = row.comparator ? median(row.comparator.samples) : null;
  console.log(
    `${row.figure}: ${ours.toFixed(1)} ${row.unit}` +
      (other === null ? "" : ` vs ${other.toFixed(1)}  ratio ${(ours / other).toFixed(3)}×`),
  );
}
