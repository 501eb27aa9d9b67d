// plotloom-export import of a 100-episode screenplay (2,073 characters an episode, one plain
// text file) into the local service running at its real pace: wall time of the whole import
// (reading, checking, creating the drama, storing 100 screenplays) against the time the
// service takes before it writes the first screenplay of its own (its world document comes
// first, 2.5 s at the least), and what was charged against what the service charges when the
// same drama is created and its first screenplays are left to it.
//
// Usage: node bench/import.mjs   (ROUNDS=n for more counted rounds)
// Builds the exporter for the test service's port (scripts/build-test-exporter); run it in a
// network namespace of its own. Writes bench/out/import.json.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { median, writeRows } from "./lib/results.mjs";

const ROUNDS = Number(process.env.ROUNDS ?? process.env.BENCH_ROUNDS ?? 5);
const EPISODES = 100;
const root = join(import.meta.dirname, "..");
process.env.EXPORTER ??= execFileSync(join(root, "scripts/build-test-exporter"), {
  encoding: "utf8",
  stdio: ["ignore", "pipe", "inherit"],
}).trim();
const {
  balance,
  createDrama,
  dataHome,
  getDrama,
  signUp,
  startService,
  until,
  waitForScreenplays,
} = await import("../shell/export/service-tests/service.mjs");

const TITLE = "重生之复仇千金";
const LOGLINE = "被继母害死的林家大小姐重生回到订婚宴前夜，这一次她要亲手拿回一切。";

// One episode of exactly 2,073 characters in the window's screenplay forms.
function episode(n) {
  const lines = [`第1场 林家客厅 夜 内`, `旁白：第${n}集，风雨欲来。`];
  const speech = [
    "林晚：这一局，我陪你们慢慢下。",
    "顾沉（冷笑）：你以为你赢了？",
    "（林晚推门而入，环顾四周）",
  ];
  for (let i = 0; [...lines.join("\n")].length < 2073; i++) lines.push(speech[i % speech.length]);
  return [...lines.join("\n")].slice(0, 2073).join("").replace(/\n$/, "。");
}

const folder = mkdtempSync(join(tmpdir(), "plotloom-bench-import-"));
const file = join(folder, "drama.txt");
writeFileSync(
  file,
  Array.from({ length: EPISODES }, (_, i) => `# 第${i + 1}集\n${episode(i + 1)}\n`).join(""),
);

const rows = [];
let charged = [];
const samples = [];
{
  const service = startService({ speed: 1 });
  await service.ready;
  try {
    const token = await signUp("bench-import@example.com", "secret-123");
    const home = dataHome(token);
    for (let round = 0; round < ROUNDS + 1; round++) {
      const before = await balance(token);
      const started = performance.now();
      const run = spawnSync(
        process.env.EXPORTER,
        ["import", file, "--yes", "--title", TITLE, "--logline", LOGLINE],
        {
          env: { ...process.env, XDG_DATA_HOME: home, HOME: home },
          encoding: "utf8",
        },
      );
      const ms = performance.now() - started;
      if (run.status !== 0) throw new Error(run.stderr);
      // What is charged once the service has done all it queued for the drama (its world
      // document, and any screenplay of its own the import did not replace in time).
      const [id] = run.stdout.split("\t");
      await until(
        "the service's own work",
        async () =>
          (await getDrama(token, id)).jobs.every(
            (job) => !["queued", "running"].includes(job.state),
          ),
        60000,
      );
      charged.push(before - (await balance(token)));
      if (round > 0) samples.push(ms);
    }
  } finally {
    await service.stop();
  }
}
let serviceCharge;
{
  const service = startService();
  await service.ready;
  try {
    const token = await signUp("bench-import-left@example.com", "secret-123");
    const before = await balance(token);
    const id = await createDrama(token, {
      title: TITLE,
      logline: LOGLINE,
      episode_count: 6,
    });
    await waitForScreenplays(token, id);
    serviceCharge = before - (await balance(token));
  } finally {
    await service.stop();
  }
}
console.log(
  `import of ${EPISODES} episodes: ${median(samples).toFixed(0)} ms; charged ${charged.map((c) => c.toFixed(2))} yuan; the service's own six screenplays cost ${serviceCharge.toFixed(2)} yuan`,
);
rows.push({
  figure: `import of a ${EPISODES}-episode screenplay (2,073 characters an episode): time`,
  unit: "ms",
  lowerIsBetter: true,
  ours: { label: "plotloom-export import", samples },
  comparator: {
    label: "the service's wait before its first own screenplay",
    samples: [2500],
  },
  target: "well under the comparator",
});
rows.push({
  figure: `import of a ${EPISODES}-episode screenplay: charged`,
  unit: "yuan",
  lowerIsBetter: true,
  ours: { label: "plotloom-export import", samples: charged },
  comparator: {
    label: "the same drama created, its first six screenplays left to the service",
    samples: [serviceCharge],
  },
  target: "nothing",
});
writeRows("import", rows);
