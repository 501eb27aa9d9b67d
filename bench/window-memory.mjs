// Memory of the real window over use: PSS of the whole process tree right after a drama's
// workspace opened, after 100 use cycles (every view tab, another episode, the command
// palette opened and closed, the add-episode dialog opened and cancelled), and over a quiet
// spell with a shot image job polling (10 minutes). Beside it, the minimal WebKitGTK window
// on a plain page, open over the same time and read at the same moments. The page's element
// count is read too (after a collection), to tell our leaks from the engine's caches.
// Usage (on an X display, in a network namespace of its own):
//   node bench/window-memory.mjs [plotloom-desktop built with automation]
// MEMORY_CYCLES (100), JOB_SOAK_MINUTES (10).
import { join } from "node:path";
import { BENCH_BUILD, MINIMAL, PAGES, freshHome, sleep } from "./lib/env.mjs";
import { accountWithDrama, startService } from "./lib/service.mjs";
import { pssMiB, treeOf } from "./lib/procs.mjs";
import { click, clickText, closeWindow, openWindow, shows, signIn } from "./lib/window.mjs";
import { waitFor } from "../e2e/window/webdriver.mjs";
import { writeRows } from "./lib/results.mjs";

const binary = process.argv[2] ?? join(BENCH_BUILD, "plotloom-desktop");
const CYCLES = Number(process.env.MEMORY_CYCLES ?? 100);
const SOAK_MINUTES = Number(process.env.JOB_SOAK_MINUTES ?? 10);
const SETTLE_MS = 5000;
const log = (...parts) => console.log(`${new Date().toISOString().slice(11, 19)}`, ...parts);

const programOf = ({ driver }) => treeOf(driver.child.pid).find((pid) => pid !== driver.child.pid);

async function windowOf(binaryPath, args) {
  const { env, remove } = freshHome();
  const win = await openWindow(env, binaryPath, args);
  return { ...win, close: () => closeWindow(win).finally(remove) };
}

const elements = (session) => session.execute("return document.getElementsByTagName('*').length");

async function useCycle(session, cycle, episodes) {
  for (let n = 1; n <= 5; n++) {
    await session.execute(`document.querySelector(".wh .tab:nth-child(${n})").click()`);
    await shows(session, `.wh .tab:nth-child(${n}).on`);
  }
  const row = `document.querySelectorAll(".ep-row")[${cycle % episodes}]`;
  await session.execute(`${row}.click()`);
  await waitFor(() => session.execute(`return ${row}.classList.contains("open")`), {
    what: "the episode to open",
  });
  await click(session, ".kbar");
  await shows(session, ".cmdk");
  await session.execute("document.querySelector('.cmdk-bg').click()");
  await shows(session, "body:not(:has(.cmdk))");
  await session.execute("document.querySelector('.ep-add').click()");
  await shows(session, ".modal");
  await waitFor(
    async () => {
      await clickText(session, ".modal button", "取消");
      return session.execute("return !document.querySelector('.modal')");
    },
    { what: "the dialog to close", timeoutMs: 60000, intervalMs: 200 },
  );
}

// Image jobs never finish during the soak: the service runs 1,000 times slower.
const service = await startService({ speed: 0.001 });
const EPISODES = 5;
const ours = { open: [], cycles: [], soakStart: [], soakEnd: [] };
const minimal = { open: [], cycles: [], soakStart: [], soakEnd: [] };
const nodes = {};
try {
  const account = await accountWithDrama({ episodes: EPISODES, shotsPerEpisode: 30 });
  const floor = await windowOf(MINIMAL, [
    "--automation",
    "--serve",
    PAGES,
    "app://localhost/trivial/index.html",
  ]);
  const win = await windowOf(binary, ["--automation"]);
  const { session } = win;
  const read = async (when) => {
    await sleep(SETTLE_MS);
    ours[when].push(pssMiB(programOf(win)));
    minimal[when].push(pssMiB(programOf(floor)));
    nodes[when] = await elements(session);
    log(
      `${when}: ours ${ours[when].at(-1).toFixed(0)} MiB, minimal ${minimal[when].at(-1).toFixed(0)} MiB, ${nodes[when]} elements`,
    );
  };
  try {
    await shows(floor.session, "body");
    await shows(session, ".lg-fld input");
    await signIn(session, account);
    await session.execute("document.querySelector('.dcard:not(.new)').click()");
    await shows(session, ".wb-root .wh");
    await read("open");

    for (let cycle = 0; cycle < CYCLES; cycle++) {
      await useCycle(session, cycle, EPISODES);
      if (cycle % 10 === 9)
        log(`cycle ${cycle + 1}: ours ${pssMiB(programOf(win)).toFixed(0)} MiB`);
    }
    await read("cycles");

    // A job polling through a quiet spell, on the board with its spinners.
    await session.execute("document.querySelector('.wh .tab:nth-child(3)').click()");
    await shows(session, ".board .card");
    await session.execute("document.querySelector('.board .card').click()");
    await clickText(session, ".insp .if button", "生成首帧");
    await shows(session, ".board .card .gen-ov");
    await read("soakStart");
    await sleep(SOAK_MINUTES * 60_000);
    await read("soakEnd");
  } finally {
    await win.close();
    await floor.close();
  }
} finally {
  service.stop();
}

const ratio = (side, after, before) => side[after].map((v, i) => v / side[before][i]);
const LABEL = "plotloom-desktop";
const FLOOR = "minimal window, plain page, same moments";
writeRows("window-memory", [
  {
    figure: "real window: PSS at open (whole tree)",
    unit: "MiB",
    lowerIsBetter: true,
    ours: { label: LABEL, samples: ours.open },
    comparator: { label: FLOOR, samples: minimal.open },
    target: null,
  },
  {
    figure: `real window: PSS after ${CYCLES} use cycles / PSS at open`,
    unit: "×",
    lowerIsBetter: true,
    ours: { label: LABEL, samples: ratio(ours, "cycles", "open") },
    comparator: { label: FLOOR, samples: ratio(minimal, "cycles", "open") },
    target: "≤ 1.10",
  },
  {
    figure: `real window: PSS after a ${SOAK_MINUTES}-minute job soak / before it`,
    unit: "×",
    lowerIsBetter: true,
    ours: { label: LABEL, samples: ratio(ours, "soakEnd", "soakStart") },
    comparator: { label: FLOOR, samples: ratio(minimal, "soakEnd", "soakStart") },
    target: "≤ 1.05",
  },
  {
    figure: `real window: page elements after ${CYCLES} use cycles / at open`,
    unit: "×",
    lowerIsBetter: true,
    ours: { label: LABEL, samples: [nodes.cycles / nodes.open] },
    comparator: null,
    target: null,
  },
]);
