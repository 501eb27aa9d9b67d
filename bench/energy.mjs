// What a running job costs in the real window: one shot image in progress (the board card's
// spinner, the inspector's spinner, the task dock's spinner, the shot's pulsing dot in the
// episode tree) with the window shown and focused, then hidden, then covered by another
// window; CPU ticks of the whole process tree (window, web and network processes). Beside it,
// interleaved, the minimal WebKitGTK window with a focused textarea (the target's yardstick)
// and with the same four animations on a plain page (what the engine itself costs for them),
// once with the engine's defaults and once with the engine features our window sets. Our
// window runs as it draws on this machine and, beside it, forced to composite (WebKit's
// WEBKIT_DISABLE_COMPOSITING_MODE=0, which the shell takes as the user's choice): on a machine
// without a GPU render node the first draws straight into the window, the second is how it
// drew before, every frame composited through software GL.
// The image poll's requests are timed at the service throughout: the period stays 8 s
// whether the window is seen or not.
// Usage (on an X display, in a network namespace of its own):
//   node bench/energy.mjs [plotloom-desktop built with automation]
// ENERGY_SECONDS (10) per figure; BENCH_BASELINE=<another automation build> adds it as a side.
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { join } from "node:path";
import { BENCH_BUILD, MINIMAL, PAGES, ROUNDS, freshHome, orderFor, sleep } from "./lib/env.mjs";
import { SERVICE_URL, accountWithDrama, startService } from "./lib/service.mjs";
import { writeThemeAnimations } from "./lib/theme-animations.mjs";
import { treeOf } from "./lib/procs.mjs";
import {
  caretTicks,
  clickText,
  closeWindow,
  focus,
  framesPerSecond,
  openWindow,
  shows,
  signIn,
} from "./lib/window.mjs";
import { median, writeRows } from "./lib/results.mjs";

const binary = process.argv[2] ?? join(BENCH_BUILD, "plotloom-desktop");
const baseline = process.env.BENCH_BASELINE;
const SECONDS = Number(process.env.ENERGY_SECONDS ?? 10);
const WINDOW_SIGHT = join(BENCH_BUILD, "bench", "window_sight");
const UNIT = `ticks/${SECONDS}s`;
const log = (...parts) => console.log(...parts);

const samples = {};
const note = (key, value) => (samples[key] ??= []).push(value);
const pollGaps = {};
// While animations run the engine draws a frame at a rate of its own choosing, which differs
// between windows and runs; CPU per frame drawn tells the cost of drawing from how often.
const frameRates = {};
function notePerFrame(key, ticks, fps) {
  (frameRates[key] ??= []).push(fps);
  note(`${key}, per frame`, (ticks * 10) / SECONDS / fps);
}

// The program the driver started (its only child): the owner of the window.
const programOf = ({ driver }) => treeOf(driver.child.pid).find((pid) => pid !== driver.child.pid);

// Hides or covers a window the way a desktop does, through X (bench/native/window_sight.cpp).
function sightControl(pid) {
  const child = spawn(WINDOW_SIGHT, [String(pid)], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const lines = createInterface({ input: child.stdout });
  const answers = [];
  lines.on("line", (line) => answers.shift()?.(line));
  return {
    send: (command) =>
      new Promise((resolve, reject) => {
        answers.push((line) => (line === "ok" ? resolve() : reject(new Error(line))));
        child.stdin.write(command + "\n");
        child.once("exit", (code) => reject(new Error(`window_sight ${command}: exit ${code}`)));
      }),
    stop: () => child.stdin.end(),
  };
}

// Notes when each image-status request reaches the service (its request log, read often).
function watchImagePolls() {
  const seenAt = [];
  let known = 0;
  let stopped = false;
  const loop = (async () => {
    while (!stopped) {
      const { requests = [] } = await fetch(SERVICE_URL + "/__dev/requests").then((r) => r.json());
      const polls = requests.filter(
        (r) => r.method === "GET" && /^\/api\/dramas\/shots\/[^/]+\/image$/.test(r.path),
      );
      for (let i = known; i < polls.length; i++) seenAt.push(Date.now());
      known = polls.length;
      await sleep(100);
    }
  })();
  return {
    since: (t) => seenAt.filter((at) => at >= t),
    stop: async () => {
      stopped = true;
      await loop;
    },
  };
}

async function minimalSide(counted, page, key, { focusCss, features = false } = {}) {
  const { env, remove } = freshHome();
  const win = await openWindow(env, MINIMAL, [
    "--automation",
    ...(features ? ["--engine-features"] : []),
    "--serve",
    PAGES,
    `app://localhost/${page}/index.html`,
  ]);
  try {
    await shows(win.session, focusCss ?? "body");
    if (focusCss) await focus(win.session, focusCss);
    const ticks = await caretTicks(win, SECONDS);
    const fps = page === "spinners" ? await framesPerSecond(win.session) : null;
    log(`${key}: ${ticks} ticks` + (fps ? `, ${fps.toFixed(1)} frames/s` : ""));
    if (counted) {
      note(key, ticks);
      if (fps) notePerFrame(key, ticks, fps);
    }
  } finally {
    await closeWindow(win);
    remove();
  }
}

// Each side of our window: its build and what its environment adds.
const OUR_SIDES = {
  ours: { build: () => binary, env: {} },
  "ours composited": { build: () => binary, env: { WEBKIT_DISABLE_COMPOSITING_MODE: "0" } },
  baseline: { build: () => baseline, env: {} },
};

async function ourSide(counted, account, side) {
  const { env, remove } = freshHome();
  const win = await openWindow({ ...env, ...OUR_SIDES[side].env }, OUR_SIDES[side].build(), [
    "--automation",
  ]);
  const { session } = win;
  const control = sightControl(programOf(win));
  const polls = watchImagePolls();
  const figure = async (what, { frames = false } = {}) => {
    const ticks = await caretTicks(win, SECONDS);
    const fps = frames ? await framesPerSecond(session) : null;
    log(`${side} ${what}: ${ticks} ticks` + (fps ? `, ${fps.toFixed(1)} frames/s` : ""));
    if (counted) {
      note(`${side}: ${what}`, ticks);
      if (fps) notePerFrame(`${side}: ${what}`, ticks, fps);
    }
  };
  try {
    await shows(session, ".lg-fld input");
    await signIn(session, account);
    await session.execute("document.querySelector('.dcard:not(.new)').click()");
    await shows(session, ".wb-root .wh");
    await session.execute("document.querySelector('.wh .tab:nth-child(3)').click()");
    await shows(session, ".board .card");
    await session.execute("document.querySelector('.board .card').click()");
    await shows(session, ".board .card.sel");
    await clickText(session, ".insp .if button", "生成首帧");
    for (const css of [
      ".board .card .gen-ov .spin",
      ".insp .pv-gen .spin",
      ".dock .ms",
      ".sr-dot.gen",
    ]) {
      await shows(session, css);
    }
    // The focus is in the page, on nothing that blinks.
    await session.execute("document.activeElement?.blur(); window.focus();");

    const jobFrom = Date.now();
    await figure("shot image running, window shown", { frames: true });
    await control.send("hide");
    await figure("shot image running, window hidden");
    await control.send("show");
    await sleep(2000);
    await control.send("cover");
    await figure("shot image running, window covered");
    await control.send("uncover");
    // Every gap between two polls, across the showing, hiding and covering: a request
    // added or lost at a change would show as a short or a long one.
    const times = polls.since(jobFrom);
    if (counted) {
      for (let i = 1; i < times.length; i++) (pollGaps[side] ??= []).push(times[i] - times[i - 1]);
    }
  } finally {
    control.stop();
    await polls.stop();
    await closeWindow(win);
    remove();
  }
}

// Image jobs never finish: the service runs 1,000 times slower than real time.
writeThemeAnimations(PAGES);
const service = await startService({ speed: 0.001 });
try {
  const account = await accountWithDrama({ episodes: 1, shotsPerEpisode: 24 });
  for (let round = 0; round <= ROUNDS; round++) {
    log(`round ${round}${round ? "" : " (warm-up)"}`);
    const counted = round > 0;
    const sides = [
      () =>
        minimalSide(counted, "textarea", "minimal textarea", {
          focusCss: "textarea",
        }),
      () => minimalSide(counted, "spinners", "minimal spinners"),
      () =>
        minimalSide(counted, "spinners", "minimal spinners, our features", {
          features: true,
        }),
      () => ourSide(counted, account, "ours"),
      () => ourSide(counted, account, "ours composited"),
    ];
    if (baseline) sides.push(() => ourSide(counted, account, "baseline"));
    for (const side of orderFor(round, sides)) await side();
  }
} finally {
  service.stop();
}

const LABELS = {
  ours: "plotloom-desktop",
  "ours composited": "plotloom-desktop, composited",
  baseline: "plotloom-desktop, baseline build",
};
const textarea = {
  label: "minimal window, focused textarea",
  samples: samples["minimal textarea"] ?? [],
};
const spinners = {
  label: "minimal window, the same four animations",
  samples: samples["minimal spinners"] ?? [],
};
const spinnersOurFeatures = {
  label: "minimal window with our window's engine features, the same four animations",
  samples: samples["minimal spinners, our features"] ?? [],
};
const rows = [];
const shownJob = "shot image running, window shown";
const sideSamples = (side, what) => ({
  label: LABELS[side],
  samples: samples[`${side}: ${what}`] ?? [],
});
// What drawing without compositing costs against composited drawing, same build, same run.
rows.push(
  {
    figure: `CPU, ${shownJob}, as this machine draws against composited`,
    unit: UNIT,
    lowerIsBetter: true,
    ours: sideSamples("ours", shownJob),
    comparator: sideSamples("ours composited", shownJob),
    target: "≤ 0.5× comparator",
  },
  {
    figure: `CPU per frame drawn, ${shownJob}, as this machine draws against composited`,
    unit: "ms",
    lowerIsBetter: true,
    ours: sideSamples("ours", `${shownJob}, per frame`),
    comparator: sideSamples("ours composited", `${shownJob}, per frame`),
    target: "—",
  },
  {
    figure: `frames drawn per second, ${shownJob}, as this machine draws against composited`,
    unit: "frames/s",
    lowerIsBetter: false,
    ours: { label: LABELS.ours, samples: frameRates[`ours: ${shownJob}`] ?? [] },
    comparator: {
      label: LABELS["ours composited"],
      samples: frameRates[`ours composited: ${shownJob}`] ?? [],
    },
    target: "≥ 0.95× comparator",
  },
);
for (const side of ["ours", "ours composited", ...(baseline ? ["baseline"] : [])]) {
  const ours = (what) => ({
    label: LABELS[side],
    samples: samples[`${side}: ${what}`] ?? [],
  });
  const shown = "shot image running, window shown";
  rows.push(
    {
      figure: `CPU, ${shown}`,
      unit: UNIT,
      lowerIsBetter: true,
      ours: ours(shown),
      comparator: textarea,
      target: "≤ 1.5× comparator",
    },
    {
      figure: `CPU, ${shown}, against the engine's own cost of its animations`,
      unit: UNIT,
      lowerIsBetter: true,
      ours: ours(shown),
      comparator: spinners,
      target: side === "ours" ? "≤ 1.0× comparator" : "—",
    },
    {
      figure: `CPU, ${shown}, against the engine's cost of its animations with our engine features`,
      unit: UNIT,
      lowerIsBetter: true,
      ours: ours(shown),
      comparator: spinnersOurFeatures,
      target: "—",
    },
  );
  const perFrame = (key) => samples[`${key}, per frame`] ?? [];
  rows.push(
    {
      figure: `CPU per frame drawn, ${shown}`,
      unit: "ms",
      lowerIsBetter: true,
      ours: { label: LABELS[side], samples: perFrame(`${side}: ${shown}`) },
      comparator: { label: spinners.label, samples: perFrame("minimal spinners") },
      target: "—",
    },
    {
      figure: `CPU per frame drawn, ${shown}, engine features as ours`,
      unit: "ms",
      lowerIsBetter: true,
      ours: { label: LABELS[side], samples: perFrame(`${side}: ${shown}`) },
      comparator: {
        label: spinnersOurFeatures.label,
        samples: perFrame("minimal spinners, our features"),
      },
      target: "—",
    },
    {
      figure: `frames drawn per second, ${shown}`,
      unit: "frames/s",
      lowerIsBetter: true,
      ours: { label: LABELS[side], samples: frameRates[`${side}: ${shown}`] ?? [] },
      comparator: { label: spinners.label, samples: frameRates["minimal spinners"] ?? [] },
      target: "—",
    },
  );
  for (const what of ["window hidden", "window covered"]) {
    const key = `shot image running, ${what}`;
    rows.push({
      figure: `CPU, ${key}`,
      unit: UNIT,
      lowerIsBetter: true,
      ours: ours(key),
      comparator: null,
      target: `≤ ${SECONDS} ticks (1 % of a core)`,
    });
  }
  rows.push({
    figure: "image poll period, window shown, hidden and covered in turn",
    unit: "ms",
    lowerIsBetter: false,
    ours: { label: LABELS[side], samples: pollGaps[side] ?? [] },
    comparator: null,
    target: "8000 ± 250",
  });
}
log(`poll gaps (ours): median ${median(pollGaps.ours ?? [])} ms`);
writeRows("energy", rows);
