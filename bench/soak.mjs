// Polling soak: 100 shots whose images stay "generating" (the service runs
// 1,000 times slower than real time), so each keeps its 8 s image poll going,
// for 10 simulated minutes (75 periods). The page's clock is Playwright's fake
// one, paused and moved on one poll period at a time (each due interval fires
// once), each step waiting until every request it started has been answered.
// Fetches are counted inside the page: per shot, exactly one request per
// period and never two at once. Page heap (after GC) and the browser's PSS are
// sampled every 5 periods: the last third against the first.
//
// Usage: node bench/soak.mjs   (SOAK_MINUTES=n for a shorter or longer soak)
// Writes bench/out/soak.json. Each period re-renders the page once per
// answer, so a period costs seconds of real time on a slow machine.
import { median, writeRows } from "./lib/results.mjs";
import { nth, pageHeapMiB, startRig, timeUntil } from "./page-rig.mjs";

const SHOTS = 100;
const PERIOD_MS = 8_000;
const PERIODS = (Number(process.env.SOAK_MINUTES ?? 10) * 60_000) / PERIOD_MS;
// Heap and PSS are sampled every SAMPLE_EVERY periods (40 simulated seconds).
const SAMPLE_EVERY = 5;

/** Counts image-status fetches per shot: starts, ends, overlaps; resolves when idle. */
function countPolls() {
  const perShot = new Map();
  let inflight = 0;
  let waiters = [];
  const channel = new MessageChannel();
  const afterTask = () =>
    new Promise((resolve) => {
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(null);
    });
  window.__polls = { perShot, overlaps: 0 };
  window.__whenIdle = async () => {
    await afterTask();
    while (inflight > 0) await new Promise((resolve) => waiters.push(resolve));
    await afterTask();
  };
  const fetch = window.fetch;
  window.fetch = async function (input, init) {
    const url = String(input instanceof Request ? input.url : input);
    const match = /\/shots\/([^/]+)\/image$/.exec(url);
    if (!match || (init?.method ?? "GET") !== "GET") return fetch.call(this, input, init);
    const shot = perShot.get(match[1]) ?? { requests: 0, open: 0 };
    perShot.set(match[1], shot);
    shot.requests += 1;
    if (shot.open > 0) window.__polls.overlaps += 1;
    shot.open += 1;
    inflight += 1;
    try {
      return await fetch.call(this, input, init);
    } finally {
      shot.open -= 1;
      inflight -= 1;
      if (inflight === 0) {
        for (const resolve of waiters) resolve();
        waiters = [];
      }
    }
  };
}

const requestCounts = (page) =>
  page.evaluate(() => [...window.__polls.perShot.values()].map((shot) => shot.requests));

const rig = await startRig({ speed: 0.001 });
const { email, token } = await rig.account();
await rig.seedDrama(email, 1, SHOTS);
const browser = await rig.launch();
const page = await rig.pageFor(browser, token, [countPolls]);
const step = (what) => console.log(`${new Date().toISOString().slice(11, 19)} ${what}`);
await page.clock.install();
await page.goto(rig.appUrl);
await page.locator(".dcard:not(.new)").first().waitFor();
await timeUntil(
  page,
  nth(".dcard:not(.new)"),
  `return document.querySelector(".wb-root .wh") !== null;`,
);
step("workspace open");
await page.locator(".top").getByRole("button", { name: "✨ 一键出图" }).click();
await page
  .locator(".board .card .gen-ov")
  .nth(SHOTS - 1)
  .waitFor();
step("images started");
await page.evaluate(() => window.__whenIdle());
await page.clock.pauseAt(Date.now() + 1_000);

const perPeriod = [];
const heap = [];
const pss = [];
let overlaps = 0;
let before = await requestCounts(page);
const started = Date.now();
for (let period = 1; period <= PERIODS; period++) {
  // One period: every due interval fires once; then wait for every answer.
  await page.clock.fastForward(PERIOD_MS);
  await page.evaluate(() => window.__whenIdle());
  const after = await requestCounts(page);
  if (after.length !== SHOTS) throw new Error(`${after.length} shots polled, not ${SHOTS}`);
  const sent = after.map((count, i) => count - (before[i] ?? 0));
  perPeriod.push(Math.min(...sent), Math.max(...sent));
  before = after;
  if (period % SAMPLE_EVERY === 0) {
    heap.push(await pageHeapMiB(page));
    pss.push(rig.browserPss());
    step(`${((period * PERIOD_MS) / 60_000).toFixed(1)} simulated minutes`);
  }
}
overlaps = await page.evaluate(() => window.__polls.overlaps);
const realSeconds = (Date.now() - started) / 1000;
await browser.close();
await rig.close();

// The first and the last third of the samples.
const third = Math.floor(heap.length / 3);
const halves = (figure, unit, samples) => ({
  figure,
  unit,
  lowerIsBetter: true,
  ours: { label: "last third of the soak", samples: samples.slice(-third) },
  comparator: {
    label: "first third of the soak",
    samples: samples.slice(0, third),
  },
  target: "no growth beyond noise (≤ 1.05× comparator)",
});
const rows = [
  {
    figure: `image-status requests per shot per ${PERIOD_MS / 1000} s period (${SHOTS} shots, min and max of each period)`,
    unit: "requests",
    lowerIsBetter: true,
    ours: { label: "plotloom UI in Chromium", samples: perPeriod },
    comparator: null,
    target: "exactly 1",
  },
  {
    figure: "overlapping requests for one shot over the soak",
    unit: "requests",
    lowerIsBetter: true,
    ours: { label: "plotloom UI in Chromium", samples: [overlaps] },
    comparator: null,
    target: "0",
  },
  halves("page JS heap during the polling soak (after GC)", "MiB", heap),
  halves("Chromium PSS during the polling soak (whole tree)", "MiB", pss),
];
writeRows("soak", rows);
console.log(`${(PERIODS * PERIOD_MS) / 60_000} simulated minutes in ${realSeconds.toFixed(0)} s`);
console.log(
  `requests per shot per period: min ${Math.min(...perPeriod)}, max ${Math.max(...perPeriod)}`,
);
console.log(`overlapping requests: ${overlaps}`);
console.log(`heap MiB every ${SAMPLE_EVERY} periods: ${heap.map((v) => v.toFixed(2)).join(" ")}`);
console.log(`PSS MiB every ${SAMPLE_EVERY} periods: ${pss.map((v) => v.toFixed(0)).join(" ")}`);
for (const row of rows.slice(2)) {
  const ratio = median(row.ours.samples) / median(row.comparator.samples);
  console.log(`${row.figure}: last/first third ${ratio.toFixed(3)}×`);
}
