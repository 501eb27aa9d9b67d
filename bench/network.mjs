// The network people really have: the local service behind TLS (e2e/net/front.mjs) and a
// relay that gives every connection 150 ms of round trip and 20 Mbit/s (e2e/net/relay.mjs).
// Signing in until the gallery's cards show, opening a 1 × 60 and a 100 × 60 drama, and
// switching episodes on the script tab, in the real window and in Chromium with the same UI
// (the same build, served from loopback), side by side with the network's minimum for the
// work: its round trips × RTT + the bytes the service sent ÷ the bandwidth + the service's
// own time. Then the image bytes of a second start with unchanged covers and first frames.
// Usage (on an X display, in a network namespace of its own):
//   node bench/network.mjs BINARY UI_DIST API_PORT
// with the window and the UI built for https://127.0.0.1:API_PORT (scripts/build-field).
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { join } from "node:path";
import { CHROMIUM, CHROMIUM_FLAGS } from "../e2e/chromium.mjs";
import { freePort, waitFor } from "../e2e/window/webdriver.mjs";
import { cacheHolds, startField } from "../e2e/window/field/rig.mjs";
import { REPO, ROUNDS, freshHome, orderFor } from "./lib/env.mjs";
import { timeUntilInWindow } from "./lib/window.mjs";
import { median, writeRows } from "./lib/results.mjs";
import { timeUntil } from "./page-rig.mjs";

const [binary, uiDist, apiPortArg] = process.argv.slice(2);
const apiPort = Number(apiPortArg);
if (!binary || !uiDist || !apiPort) throw new Error("usage: network.mjs BINARY UI_DIST API_PORT");
const { chromium } = createRequire(join(REPO, "e2e", "package.json"))("@playwright/test");

const RTT_MS = 150;
const MEGABITS = 20;
const WARM_UP = 1;
const SMALL = { episodes: 1, shots: 60 };
const BIG = { episodes: 100, shots: 60 };
const log = (...parts) => console.log(...parts);

// The round trips no client can avoid, the connection itself warmed while the person types:
// each cross-origin call with a token or JSON body is a preflight and the call; the gallery's
// covers are one more.
const FLOWS = {
  signIn: {
    roundTrips: 5,
    stages: [/^\/api\/platform\/login$/, /^\/api\/(dramas|platform\/balance)$/, /^\/media\//],
  },
  open: { roundTrips: 2, stages: [/^\/api\/dramas\/\d+$/] },
  switch: { roundTrips: 2, stages: [/^\/api\/dramas\/episodes\/\d+\/script$/] },
};

// The network's minimum for the requests the front saw during one flow.
function minimumMs(flow, entries) {
  const bytes = entries.reduce((sum, e) => sum + e.bytes, 0);
  const serviceMs = FLOWS[flow].stages.reduce((sum, stage) => {
    const times = entries
      .filter((e) => e.method !== "OPTIONS" && stage.test(e.path.split("?")[0]))
      .map((e) => e.serviceMs);
    return sum + (times.length ? Math.max(...times) : 0);
  }, 0);
  return FLOWS[flow].roundTrips * RTT_MS + (bytes * 8 * 1000) / (MEGABITS * 1e6) + serviceMs;
}

// The page's bridge in Chromium, as the shell's: the token in memory.
function standInBridge(token) {
  let stored = token;
  const answers = {
    load_token: () => stored,
    save_token: (args) => ((stored = args.token), null),
    clear_token: () => ((stored = null), null),
  };
  const invoke = (cmd, args = {}) =>
    cmd in answers
      ? Promise.resolve(answers[cmd](args))
      : Promise.reject(`unknown command: ${cmd}`);
  Object.defineProperty(window, "__SHELL_INTERNALS__", { value: Object.freeze({ invoke }) });
}

async function serveUi() {
  const port = await freePort();
  const child = spawn(
    process.execPath,
    [join(REPO, "e2e", "static-server.mjs"), uiDist, String(port)],
    {
      stdio: ["ignore", "pipe", "inherit"],
    },
  );
  await new Promise((resolve, reject) => {
    child.stdout.once("data", resolve);
    child.once("exit", (code) => reject(new Error(`static server exited ${code}`)));
  });
  return { url: `http://127.0.0.1:${port}`, stop: () => child.kill() };
}

const FILL_SIGN_IN = `
  const set = (el, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(el, value);
    el.dispatchEvent(new Event("input", { bubbles: true }));
  };
  set(document.querySelector(".lg-fld input[type=email]"), arguments[0]);
  set(document.querySelector(".lg-fld input[type=password]"), arguments[1]);
  return true;`;
const CARDS = `return document.querySelector(".projects-page .dcard:not(.new)") !== null;`;
const card = (title) =>
  `return [...document.querySelectorAll(".dcard:not(.new)")].find((c) => c.textContent.includes(${JSON.stringify(title)}));`;
const rowsShown = (episodes) =>
  `return document.querySelectorAll(".wb-root .ep-row").length === ${episodes};`;
const titleOf = ({ episodes, shots }) => `${episodes}集×${shots}镜`;
const scriptTab = `return [...document.querySelectorAll(".wh .tab")].find((t) => t.textContent.includes("剧本"));`;
const row = (index) => `return document.querySelectorAll(".ep-row")[${index}];`;
const scriptShown = (index) =>
  `const r = document.querySelectorAll(".ep-row")[${index}];
   return r && r.classList.contains("open") && !!document.querySelector(".script-page, .sp-body, .scene, .script-editor");`;

// One engine: how to open a page on the sign-in screen, run a script, and time a click.
function windowEngine(field) {
  return {
    name: "plotloom-desktop",
    async open() {
      const home = freshHome();
      const win = await field.open({ home });
      return {
        run: (body, ...args) => win.run(body, ...args),
        time: (click, until) => timeUntilInWindow(win.session, click, until),
        close: async () => {
          await win.close();
          home.remove();
        },
      };
    },
  };
}

function chromiumEngine(browser, ui) {
  return {
    name: "Chromium",
    async open() {
      const context = await browser.newContext({
        viewport: { width: 1440, height: 900 },
        locale: "zh-CN",
        ignoreHTTPSErrors: true, // the test CA's certificate, trusted by this context only
      });
      await context.addInitScript(standInBridge, null);
      const page = await context.newPage();
      await page.goto(ui.url);
      const run = (body, ...args) =>
        page.evaluate(({ body, args }) => new Function(body)(...args), { body, args });
      return {
        run,
        time: (click, until) => timeUntil(page, click, until),
        close: () => context.close(),
      };
    },
  };
}

const ui = await serveUi();
const field = await startField({ binary, apiPort, serviceArgs: ["--allow-origin", ui.url] });
const browser = await chromium.launch({
  executablePath: CHROMIUM,
  headless: true,
  args: CHROMIUM_FLAGS,
});
const rows = [];
try {
  const who = await field.account(`net-${process.pid}@example.com`, { balance_yuan: 1000 });
  for (const size of [SMALL, BIG]) {
    await field.drama(who.email, size.episodes, size.shots);
  }
  field.relay.shape(RTT_MS, MEGABITS);

  const engines = [windowEngine(field), chromiumEngine(browser, ui)];
  const samples = {};
  const note = (flow, engine, ms, entries) => {
    samples[flow] ??= { minimum: [] };
    samples[flow][engine] ??= [];
    samples[flow][engine].push(ms);
    // The minimum is the work's, whichever engine did it: taken from our side's requests.
    if (engine === engines[0].name)
      samples[flow].minimum.push(minimumMs(flow.split(" ")[0], entries));
  };
  const timed = async (page, flow, engine, round, click, until) => {
    const mark = field.front.log.length;
    const ms = await page.time(click, until);
    log(`${engine} ${flow}: ${ms.toFixed(0)} ms`);
    if (round >= WARM_UP) note(flow, engine, ms, field.front.since(mark));
  };

  for (let round = 0; round < WARM_UP + ROUNDS; round++) {
    for (const engine of orderFor(round, engines)) {
      const page = await engine.open();
      try {
        await waitFor(() => page.run("return !!document.querySelector('.lg-btn')"), {
          what: "the sign-in form",
        });
        await page.run(FILL_SIGN_IN, who.email, who.password);
        await timed(
          page,
          "signIn",
          engine.name,
          round,
          "return document.querySelector('.lg-btn');",
          CARDS,
        );
        await timed(
          page,
          "open small",
          engine.name,
          round,
          card(titleOf(SMALL)),
          rowsShown(SMALL.episodes),
        );
      } finally {
        await page.close();
      }
      const big = await engine.open();
      try {
        await waitFor(() => big.run("return !!document.querySelector('.lg-btn')"), {
          what: "the sign-in form",
        });
        await big.run(FILL_SIGN_IN, who.email, who.password);
        await big.time("return document.querySelector('.lg-btn');", CARDS);
        await timed(
          big,
          "open big",
          engine.name,
          round,
          card(titleOf(BIG)),
          rowsShown(BIG.episodes),
        );
        await big.time(scriptTab, scriptShown(0));
        const target = 1 + (round % (BIG.episodes - 1));
        await timed(big, "switch", engine.name, round, row(target), scriptShown(target));
      } finally {
        await big.close();
      }
    }
  }

  const FIGURES = {
    signIn: ["sign-in → gallery cards", "≤ 1.5 × the minimum"],
    "open small": [`open a ${SMALL.episodes} × ${SMALL.shots} drama`, null],
    "open big": [`open a ${BIG.episodes} × ${BIG.shots} drama`, null],
    switch: [`switch episodes (script tab), ${BIG.episodes} × ${BIG.shots} drama`, null],
  };
  const minimumLabel =
    "the network's minimum (round trips × RTT + bytes ÷ bandwidth + service time)";
  for (const [flow, [figure, target]] of Object.entries(FIGURES)) {
    const at = samples[flow];
    for (const engine of engines) {
      rows.push({
        figure: `network ${RTT_MS} ms RTT, ${MEGABITS} Mbit/s: ${figure}, ${engine.name}`,
        unit: "ms",
        lowerIsBetter: true,
        ours: { label: engine.name, samples: at[engine.name] },
        comparator: { label: minimumLabel, samples: at.minimum },
        target: engine === engines[0] ? target : null,
      });
    }
    log(
      flow,
      "ours",
      median(at[engines[0].name]),
      "chromium",
      median(at.Chromium),
      "minimum",
      median(at.minimum),
    );
  }

  rows.push(await secondStartImageBytes(field, who));
} finally {
  await browser.close();
  await field.close();
  ui.stop();
}
writeRows("network", rows);

// A drama with its first frames drawn, looked at in a window, then in the next start of the
// same home: the image bytes each start fetched.
async function secondStartImageBytes(field, who) {
  const id = await field.drama(who.email, 1, 6);
  const { drama } = await field.service.call("GET", `/api/dramas/${id}`, undefined, who.token);
  const shots = drama.episodes.flatMap((e) => e.shots);
  for (const shot of shots)
    await field.service.call("POST", `/api/dramas/shots/${shot.id}/image`, {}, who.token);
  await waitFor(
    async () => {
      const states = await Promise.all(
        shots.map((s) =>
          field.service.call("GET", `/api/dramas/shots/${s.id}/image`, undefined, who.token),
        ),
      );
      return states.every((s) => s.image);
    },
    { what: "the first frames drawn", timeoutMs: 60000 },
  );
  const title = titleOf({ episodes: 1, shots: 6 });
  const home = freshHome();
  const bytes = [];
  for (let start = 0; start < 2; start++) {
    const mark = field.front.log.length;
    const win = await field.open({ home, token: start === 0 ? who.token : undefined });
    await win.until(
      "const i = [...document.querySelectorAll('.cov-img')]; return i.length > 0 && i.every((x) => x.complete)",
      "the covers",
      60000,
    );
    await win.click(".dcard:not(.new)", title);
    await win.click(".tab", "分镜板");
    await win.until(
      "const i = [...document.querySelectorAll('.board img')]; return i.length === 6 && i.every((x) => x.complete && x.naturalWidth > 0)",
      "the first frames",
      60000,
    );
    const media = field.front.since(mark, /^\/media\//);
    bytes.push(media.reduce((sum, e) => sum + e.bytes, 0));
    log(`start ${start + 1}: ${media.length} image requests, ${bytes.at(-1)} bytes`);
    // The engine writes its cache entries shortly after a load: before the window goes.
    if (start === 0)
      await cacheHolds(
        home,
        media.map((e) => e.path),
      );
    await win.driver.stop();
  }
  home.remove();
  return {
    figure: `network: image bytes of a second start (gallery covers and 6 first frames unchanged)`,
    unit: "bytes",
    lowerIsBetter: true,
    ours: { label: "second start", samples: [bytes[1]] },
    comparator: { label: "first start", samples: [bytes[0]] },
    target: "0",
  };
}
