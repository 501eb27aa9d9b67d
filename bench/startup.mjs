// Start-up and memory, black-box: the time from exec until the sign-in button's colour
// shows on the X screen (polled about every 2 ms by pixel_wait), split where the web (or
// renderer) process starts (read from /proc, to the clock tick), then the PSS of the whole
// process tree 3 s later. Sides: the minimal WebKitGTK window on a trivial page and on
// ui/dist, plotloom-desktop, and Chromium in app mode on a loopback copy of ui/dist.
// Usage (on an X display, in a network namespace of its own):
//   node bench/startup.mjs [path/to/plotloom-desktop]
import { spawn } from "node:child_process";
import { join } from "node:path";
import {
  MINIMAL,
  PAGES,
  PIXEL_WAIT,
  RELEASE_BUILD,
  ROUNDS,
  SCREEN,
  WINDOW,
  UI_DIST,
  freshHome,
  orderFor,
  serveDistCopy,
  sleep,
} from "./lib/env.mjs";
import { readFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { killGroup, pssMiB, statFields, treeOf } from "./lib/procs.mjs";
import { writeRows } from "./lib/results.mjs";
import { CHROMIUM, CHROMIUM_FLAGS } from "../e2e/chromium.mjs";

// Runs pixel_wait and answers its line once it exits; the program it started keeps our
// stderr, so waiting for its pipes to close would wait for the program.
function probe(args, env) {
  return new Promise((resolve, reject) => {
    const child = spawn(PIXEL_WAIT, args, { env, stdio: ["ignore", "pipe", "inherit"] });
    let out = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.once("close", (code) =>
      code === 0
        ? resolve(out)
        : reject(new Error(`pixel_wait ${args.slice(7).join(" ")}: ${out}`)),
    );
  });
}
const binary = process.argv[2] ?? join(RELEASE_BUILD, "plotloom-desktop");

// The window is 1440×900, centred on the 1920×1080 screen; the sign-in form's column is the
// right 0.95 fr of the page, and its button spans the column's middle. A thin strip down
// that middle catches the button wherever the page's height puts it.
const left = (SCREEN.width - WINDOW.width) / 2;
const STRIP = { x: left + Math.round(WINDOW.width * (1.05 / 2 + 0.95 / 4)) - 4, w: 8 };
const BUTTON_COLOUR = "5865d8";

const dist = await serveDistCopy(8791);

const sides = [
  {
    key: "trivial",
    label: "minimal WebKitGTK window, trivial page",
    argv: [MINIMAL, "--serve", join(PAGES, "trivial")],
  },
  {
    key: "minimal",
    label: "minimal WebKitGTK window, ui/dist",
    argv: [MINIMAL, "--serve", UI_DIST],
  },
  { key: "ours", label: "plotloom-desktop", argv: [binary] },
  {
    key: "chromium",
    label: "Chromium --app, ui/dist on loopback",
    argv: (home) => [
      CHROMIUM,
      `--app=${dist.url}`,
      ...CHROMIUM_FLAGS,
      `--user-data-dir=${join(home, "chromium")}`,
      `--window-size=${WINDOW.width},${WINDOW.height}`,
      `--window-position=${left},${(SCREEN.height - WINDOW.height) / 2}`,
    ],
  },
];

const TICK_MS = 1000 / Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));
const startedAt = (pid) => Number(statFields(pid)?.[19]) * TICK_MS; // since boot
const cmdline = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8");
  } catch {
    return "";
  }
};
// The process that lays out and runs the page: WebKit's web process, Chromium's renderer.
const PAGE_PROCESS = /WebKitWebProcess|--type=renderer/;

// The ms from exec until the page's process started, or null when none is found.
function pageProcessAfter(pid) {
  const page = treeOf(pid).find((p) => p !== pid && PAGE_PROCESS.test(cmdline(p)));
  return page === undefined ? null : startedAt(page) - startedAt(pid);
}

async function launch(side) {
  await screenClear();
  const { home, env, remove } = freshHome();
  const argv = typeof side.argv === "function" ? side.argv(home) : side.argv;
  try {
    const stdout = await probe(
      [STRIP.x, 0, STRIP.w, SCREEN.height, BUTTON_COLOUR, 60000, "--", ...argv].map(String),
      env,
    );
    const [ms, pid] = stdout.trim().split(" ").map(Number);
    const beforePage = pageProcessAfter(pid);
    await sleep(3000);
    const pss = pssMiB(pid);
    await stop(pid);
    return { ms, pss, beforePage };
  } finally {
    remove();
  }
}

// Ends the launched group and anything of its tree that left the group; waits until gone.
async function stop(pid) {
  const tree = treeOf(pid);
  killGroup(pid);
  for (const p of tree) killGroup(p);
  for (const p of tree) {
    try {
      process.kill(p, "SIGTERM");
    } catch {
      // gone
    }
  }
  for (let i = 0; i < 100 && tree.some(alive); i++) await sleep(50);
  for (const p of tree.filter(alive)) process.kill(p, "SIGKILL");
  await sleep(300);
}

// Waits until no window of an earlier launch still shows the button's colour.
async function screenClear() {
  for (let i = 0; i < 100; i++) {
    const code = await new Promise((resolve) => {
      const child = spawn(
        PIXEL_WAIT,
        [STRIP.x, 0, STRIP.w, SCREEN.height, BUTTON_COLOUR, 0, "--", "true"].map(String),
        {
          stdio: "ignore",
        },
      );
      child.once("close", resolve);
    });
    if (code !== 2) return;
    await sleep(100);
  }
}

function alive(pid) {
  const fields = statFields(pid);
  return fields !== null && fields[0] !== "Z";
}

const samples = Object.fromEntries(
  sides.map((s) => [s.key, { ms: [], pss: [], beforePage: [], afterPage: [] }]),
);
try {
  for (let round = 0; round <= ROUNDS; round++) {
    for (const side of orderFor(round, sides)) {
      // A launch that fails (on a loaded machine, a window that never shows in time) is
      // reported and leaves that round without this side's sample; the rest still run.
      const result = await launch(side).catch((error) => {
        console.error(`round ${round} ${side.key}: ${error.message}`);
        return null;
      });
      if (!result) continue;
      const { ms, pss, beforePage } = result;
      console.log(
        `round ${round}${round ? "" : " (warm-up)"} ${side.key}: ${ms.toFixed(0)} ms ` +
          `(page process at ${beforePage?.toFixed(0)} ms), ${pss.toFixed(0)} MiB`,
      );
      if (round > 0) {
        samples[side.key].ms.push(ms);
        samples[side.key].pss.push(pss);
        if (beforePage !== null) {
          samples[side.key].beforePage.push(beforePage);
          samples[side.key].afterPage.push(ms - beforePage);
        }
      }
    }
  }
} finally {
  dist.stop();
}

const side = (key, figure) => ({
  label: sides.find((s) => s.key === key).label,
  samples: samples[key][figure],
});
writeRows("startup", [
  {
    figure: "start-up to sign-in button",
    unit: "ms",
    lowerIsBetter: true,
    ours: side("ours", "ms"),
    comparator: side("minimal", "ms"),
    target: "≤ 1.05× comparator",
  },
  {
    figure: "start-up to sign-in button",
    unit: "ms",
    lowerIsBetter: true,
    ours: side("ours", "ms"),
    comparator: side("chromium", "ms"),
    target: "≤ 0.75× comparator",
  },
  {
    figure: "start-up to sign-in button (floor: trivial page)",
    unit: "ms",
    lowerIsBetter: true,
    ours: side("ours", "ms"),
    comparator: side("trivial", "ms"),
    target: "≤ 1.0× comparator",
  },
  // Where the time goes: until the page's process starts (process start, GTK, the window and
  // the view), and from there to the screen (the web process, the page, its first frame).
  ...["trivial", "minimal", "chromium"].flatMap((other) => [
    {
      figure: "start-up, of which exec → the page's process started",
      unit: "ms",
      lowerIsBetter: true,
      ours: side("ours", "beforePage"),
      comparator: side(other, "beforePage"),
      target: null,
    },
    {
      figure: "start-up, of which the page's process started → sign-in button",
      unit: "ms",
      lowerIsBetter: true,
      ours: side("ours", "afterPage"),
      comparator: side(other, "afterPage"),
      target: null,
    },
  ]),
  {
    figure: "PSS of the process tree 3 s after the button shows",
    unit: "MiB",
    lowerIsBetter: true,
    ours: side("ours", "pss"),
    comparator: side("minimal", "pss"),
    target: "≤ 1.05× comparator",
  },
  {
    figure: "PSS of the process tree 3 s after the button shows",
    unit: "MiB",
    lowerIsBetter: true,
    ours: side("ours", "pss"),
    comparator: side("chromium", "pss"),
    target: null,
  },
  {
    figure: "PSS of the process tree 3 s after the button shows (floor: trivial page)",
    unit: "MiB",
    lowerIsBetter: true,
    ours: side("ours", "pss"),
    comparator: side("trivial", "pss"),
    target: null,
  },
]);
