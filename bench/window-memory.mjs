// Memory of the real window over use: PSS of the whole process tree right after a drama's
// workspace opened, after 100 use cycles (every view tab, another episode, the command
// palette opened and closed, the add-episode dialog opened and cancelled), and over a
// 10-minute soak with shot image jobs running and polling. Beside it, the minimal WebKitGTK
// window on a plain page, open over the same time and read at the same moments. The page's
// element count is read too (after a collection), to tell our leaks from the engine's caches,
// and each reading is taken apart per process (the window, the engine's web and network
// processes) and per kind (anonymous, mapped files, shared memory), logged and in the rows.
// The log also shows how long each ten cycles took, the web process's resident anonymous
// memory at every reading, and one more reading 35 s after the cycles' one.
// Usage (on an X display, in a network namespace of its own):
//   node bench/window-memory.mjs [plotloom-desktop built with automation]
// MEMORY_CYCLES (100), JOB_SOAK_MINUTES (10).
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { BENCH_BUILD, MINIMAL, PAGES, freshHome, sleep } from "./lib/env.mjs";
import { accountWithDrama, call, startService } from "./lib/service.mjs";
import { pssByProcess, pssMiB, residentAnonMiB, treeOf } from "./lib/procs.mjs";
import { click, clickText, closeWindow, openWindow, shows, signIn } from "./lib/window.mjs";
import { waitFor } from "../e2e/window/webdriver.mjs";
import { median, writeRows } from "./lib/results.mjs";

const binary = process.argv[2] ?? join(BENCH_BUILD, "plotloom-desktop");
const CYCLES = Number(process.env.MEMORY_CYCLES ?? 100);
const SOAK_MINUTES = Number(process.env.JOB_SOAK_MINUTES ?? 10);
const SETTLE_MS = 5000;
const LATER_MS = 35_000;
// The soak: this many shots' first frames at once, PSS read every SOAK_SAMPLE_MS. The engine
// collects garbage in bursts, so one reading may land anywhere on that sawtooth: the soak
// compares the median of its last fifth with the median of its first fifth, which starts once
// every job has been polled (what starting them costs belongs to use, not to time).
const SOAK_JOBS = 5;
const SOAK_SAMPLE_MS = 30_000;
const IMAGE_POLL_MS = 8000;
const log = (...parts) => console.log(`${new Date().toISOString().slice(11, 19)}`, ...parts);

const programOf = ({ driver }) => treeOf(driver.child.pid).find((pid) => pid !== driver.child.pid);
// The engine's processes by their command names (cut to 15 characters by the kernel).
const WEB_PROCESS = "WebKitWebProces";
const NETWORK_PROCESS = "WebKitNetworkPr";
const webProcessOf = (win) =>
  treeOf(programOf(win)).find((pid) =>
    readFileSync(`/proc/${pid}/comm`, "utf8").startsWith(WEB_PROCESS),
  );
// The web process's own memory as the engine's memory watch counts it.
const describeOwn = (win) =>
  `web process resident anonymous ${residentAnonMiB(webProcessOf(win)).toFixed(0)} MiB`;

// The processes of a window's tree by their part: the program itself comes first.
const ROLES = {
  window: (entry, index) => index === 0,
  web: (entry) => entry.name.startsWith(WEB_PROCESS),
  network: (entry) => entry.name.startsWith(NETWORK_PROCESS),
};
function byRole(entries) {
  const parts = {};
  for (const [role, is] of Object.entries(ROLES)) {
    const mine = entries.filter(is);
    parts[role] = Object.fromEntries(
      ["mib", "anon", "file", "shmem"].map((kind) => [
        kind,
        mine.reduce((sum, entry) => sum + entry[kind], 0),
      ]),
    );
  }
  return parts;
}
const describe = (parts) =>
  Object.entries(parts)
    .map(
      ([role, p]) =>
        `${role} ${p.mib.toFixed(0)} (anonymous ${p.anon.toFixed(1)}, files ${p.file.toFixed(1)}, shared ${p.shmem.toFixed(1)})`,
    )
    .join(", ");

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
const ours = { open: [], warm: [], cycles: [], soakStart: [], soakEnd: [] };
const minimal = { open: [], warm: [], cycles: [], soakStart: [], soakEnd: [] };
// Every view is first drawn in the first cycles: what the engine keeps from that is read
// apart from growth with use, which is what the cycles after them show.
const WARM_CYCLES = Math.min(10, CYCLES);
// The anonymous part of each reading, the tree's own memory (see lib/procs.mjs).
const anon = { ours: {}, minimal: {} };
const soakSamples = { ours: [], minimal: [], oursAnon: [], minimalAnon: [] };
const nodes = {};
// Each process's part of the readings, by moment: processes.ours.open.web.anon, in MiB.
const processes = { ours: {}, minimal: {} };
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
    const soaking = when === "soak";
    if (!soaking) await sleep(SETTLE_MS);
    const reading = {
      ours: pssMiB(programOf(win)),
      minimal: pssMiB(programOf(floor)),
      oursAnon: pssMiB(programOf(win), "Pss_Anon"),
      minimalAnon: pssMiB(programOf(floor), "Pss_Anon"),
    };
    if (soaking) {
      for (const [side, value] of Object.entries(reading)) soakSamples[side].push(value);
    } else {
      ours[when].push(reading.ours);
      minimal[when].push(reading.minimal);
      anon.ours[when] = [reading.oursAnon];
      anon.minimal[when] = [reading.minimalAnon];
      nodes[when] = await elements(session);
    }
    const parts = byRole(pssByProcess(programOf(win)));
    if (!soaking) {
      processes.ours[when] = parts;
      processes.minimal[when] = byRole(pssByProcess(programOf(floor)));
    }
    log(
      `${when}: ours ${reading.ours.toFixed(0)} MiB (${describe(parts)}), minimal ${reading.minimal.toFixed(0)} MiB; anonymous ${reading.oursAnon.toFixed(0)} and ${reading.minimalAnon.toFixed(0)} MiB${soaking ? "" : `; ${nodes[when]} elements`}; ${describeOwn(win)}`,
    );
  };
  try {
    await shows(floor.session, "body");
    await shows(session, ".lg-fld input");
    await signIn(session, account);
    await session.execute("document.querySelector('.dcard:not(.new)').click()");
    await shows(session, ".wb-root .wh");
    await read("open");

    // How long each ten cycles took: a release of memory that costs the page its caches
    // shows as slower use here.
    // (the warm-up reading in between is not counted)
    let tenStart = Date.now();
    for (let cycle = 0; cycle < CYCLES; cycle++) {
      await useCycle(session, cycle, EPISODES);
      if (cycle % 10 === 9) {
        const took = ((Date.now() - tenStart) / 1000).toFixed(1);
        log(
          `cycle ${cycle + 1} (last ten took ${took} s): ours ${pssMiB(programOf(win)).toFixed(0)} MiB, anonymous ${pssMiB(programOf(win), "Pss_Anon").toFixed(0)} MiB; ${describeOwn(win)}`,
        );
      }
      if (cycle === WARM_CYCLES - 1) await read("warm");
      if (cycle % 10 === 9) tenStart = Date.now();
    }
    await read("cycles");
    // What the engine releases on its own shortly after the reading above (a memory watch of
    // the web process, when one is set, looks on a period of its own), logged only.
    await sleep(LATER_MS);
    log(
      `cycles + ${LATER_MS / 1000} s: ours ${pssMiB(programOf(win)).toFixed(0)} MiB (${describe(byRole(pssByProcess(programOf(win))))}); ${describeOwn(win)}`,
    );

    // Shot image jobs polling through a quiet spell, on the board with their spinners.
    await session.execute("document.querySelector('.wh .tab:nth-child(3)').click()");
    await shows(session, ".board .card");
    for (let n = 0; n < SOAK_JOBS; n++) {
      await session.execute(`document.querySelectorAll('.board .card')[${n}].click()`);
      await waitFor(() => clickText(session, ".insp .if button", "生成首帧"), {
        what: `shot ${n + 1}'s generate button`,
      });
      await waitFor(
        async () =>
          (await session.execute(
            "return document.querySelectorAll('.board .card .gen-ov').length",
          )) ===
          n + 1,
        { what: `shot ${n + 1} to show its spinner` },
      );
    }
    await call("DELETE", "/__dev/requests");
    await sleep(IMAGE_POLL_MS);
    const soakStart = Date.now();
    const soakMs = SOAK_MINUTES * 60_000;
    for (;;) {
      await read("soak");
      const next = soakStart + soakSamples.ours.length * SOAK_SAMPLE_MS;
      if (next > soakStart + soakMs) break;
      await sleep(Math.max(0, next - Date.now()));
    }
    // The soak is only one if the jobs were polled all through it.
    const { requests } = await call("GET", "/__dev/requests");
    const polls = requests.filter(
      (r) => r.method === "GET" && /^\/api\/dramas\/shots\/[^/]+\/image$/.test(r.path),
    ).length;
    const expected = (SOAK_JOBS * (Date.now() - soakStart)) / IMAGE_POLL_MS;
    log(`soak: ${polls} image status polls answered (${expected.toFixed(0)} due)`);
    if (polls < 0.8 * expected)
      throw new Error(`the image jobs polled ${polls} times, not ${expected}`);
    const fifth = Math.max(1, Math.floor(soakSamples.ours.length / 5));
    for (const [side, samples] of [
      [ours, soakSamples.ours],
      [minimal, soakSamples.minimal],
      [anon.ours, soakSamples.oursAnon],
      [anon.minimal, soakSamples.minimalAnon],
    ]) {
      side.soakStart ??= [];
      side.soakEnd ??= [];
      side.soakStart.push(median(samples.slice(0, fifth)));
      side.soakEnd.push(median(samples.slice(-fifth)));
    }
    log(
      `soak medians: ours ${ours.soakStart[0].toFixed(0)} → ${ours.soakEnd[0].toFixed(0)} MiB, minimal ${minimal.soakStart[0].toFixed(0)} → ${minimal.soakEnd[0].toFixed(0)} MiB`,
    );
  } finally {
    await win.close();
    await floor.close();
  }
} finally {
  service.stop();
}

const ratio = (side, after, before) => side[after].map((v, i) => v / side[before][i]);
const processRatio = (side, role, kind, after, before) => [
  side[after][role][kind] / side[before][role][kind],
];
const ROLE_NAMES = {
  window: "the window's process",
  web: "web process",
  network: "network process",
};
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
    figure: `real window: PSS over the last fifth of a ${SOAK_MINUTES}-minute soak with ${SOAK_JOBS} image jobs polling / over its first fifth (medians)`,
    unit: "×",
    lowerIsBetter: true,
    ours: { label: LABEL, samples: ratio(ours, "soakEnd", "soakStart") },
    comparator: {
      label: FLOOR,
      samples: ratio(minimal, "soakEnd", "soakStart"),
    },
    target: "≤ 1.05",
  },
  {
    figure: `real window: PSS after ${CYCLES} use cycles / after the first ${WARM_CYCLES}`,
    unit: "×",
    lowerIsBetter: true,
    ours: { label: LABEL, samples: ratio(ours, "cycles", "warm") },
    comparator: { label: FLOOR, samples: ratio(minimal, "cycles", "warm") },
    target: null,
  },
  {
    figure: `real window: anonymous PSS over the last fifth of the soak / over its first fifth`,
    unit: "×",
    lowerIsBetter: true,
    ours: { label: LABEL, samples: ratio(anon.ours, "soakEnd", "soakStart") },
    comparator: { label: FLOOR, samples: ratio(anon.minimal, "soakEnd", "soakStart") },
    target: null,
  },
  ...["open", "warm"].map((before) => ({
    figure: `real window: anonymous PSS after ${CYCLES} use cycles / ${before === "open" ? "at open" : `after the first ${WARM_CYCLES}`}`,
    unit: "×",
    lowerIsBetter: true,
    ours: { label: LABEL, samples: ratio(anon.ours, "cycles", before) },
    comparator: { label: FLOOR, samples: ratio(anon.minimal, "cycles", before) },
    target: null,
  })),
  ...Object.entries(ROLE_NAMES).flatMap(([role, name]) =>
    [
      ["mib", "PSS", "open"],
      ["anon", "anonymous PSS", "open"],
      ...(role === "web" ? [["anon", "anonymous PSS", "warm"]] : []),
    ].map(([kind, what, before]) => ({
      figure: `real window: ${name}, ${what} after ${CYCLES} use cycles / ${before === "open" ? "at open" : `after the first ${WARM_CYCLES}`}`,
      unit: "×",
      lowerIsBetter: true,
      ours: { label: LABEL, samples: processRatio(processes.ours, role, kind, "cycles", before) },
      comparator: {
        label: FLOOR,
        samples: processRatio(processes.minimal, role, kind, "cycles", before),
      },
      target: null,
    })),
  ),
  {
    figure: `real window: page elements after ${CYCLES} use cycles / at open`,
    unit: "×",
    lowerIsBetter: true,
    ours: { label: LABEL, samples: [nodes.cycles / nodes.open] },
    comparator: null,
    target: null,
  },
]);
