// plotloom-export animatic on a 60-shot episode with a first frame for every shot, against
// the local service: wall time of the whole export (reading, fetching 60 images, drawing,
// encoding, writing) at 720p and 1080p with captions burned in and an .srt, against a quarter
// of the video's running time; and the file's size.
//
// Usage: node bench/animatic.mjs   (ROUNDS=n for more counted rounds)
// Builds the exporter for the test service's port (scripts/build-test-exporter); run it in a
// network namespace of its own. Writes bench/out/animatic.json.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { median, writeRows } from "./lib/results.mjs";

const ROUNDS = Number(process.env.ROUNDS ?? process.env.BENCH_ROUNDS ?? 5);
const root = join(import.meta.dirname, "..");
process.env.EXPORTER ??= execFileSync(join(root, "scripts/build-test-exporter"), {
  encoding: "utf8",
  stdio: ["ignore", "pipe", "inherit"],
}).trim();
const { call, dataHome, genImage, signUp, startService, until } =
  await import("../shell/export/service-tests/service.mjs");
const { probe } = await import("../shell/export/service-tests/exporter.mjs");

const service = startService();
await service.ready;
try {
  const email = "bench-animatic@example.com";
  const token = await signUp(email, "secret-123");
  const { id } = await call("POST", "/__dev/seed-drama", {
    email,
    episodes: 1,
    shotsPerEpisode: 60,
  });
  const shotsOf = async () =>
    (await call("GET", `/api/dramas/${id}`, undefined, token)).drama.episodes[0].shots;
  for (const shot of await shotsOf()) await genImage(token, shot.shot_id);
  await until("60 first frames", async () => (await shotsOf()).every((s) => s.image), 120000);
  const home = dataHome(token);
  const folder = mkdtempSync(join(tmpdir(), "plotloom-bench-animatic-"));

  const rows = [];
  for (const size of ["720p", "1080p"]) {
    const file = join(folder, `${size}.mp4`);
    const samples = [];
    for (let round = 0; round < ROUNDS + 1; round++) {
      const started = performance.now();
      const run = spawnSync(
        process.env.EXPORTER,
        ["animatic", id, "--episode", "1", "--size", size, "--captions", "both", "-o", file],
        { env: { ...process.env, XDG_DATA_HOME: home, HOME: home }, encoding: "utf8" },
      );
      const ms = performance.now() - started;
      if (run.status !== 0) throw new Error(run.stderr);
      if (round > 0) samples.push(ms);
    }
    const seconds = Number(probe(file).format.duration);
    const mib = statSync(file).size / 1024 / 1024;
    console.log(
      `${size}: ${median(samples).toFixed(0)} ms for ${seconds} s of video, ${mib.toFixed(2)} MiB`,
      readFileSync(file.replace(/\.mp4$/, ".srt"), "utf8").split("\n\n").length - 1,
      "captions",
    );
    rows.push({
      figure: `animatic of a 60-shot episode (${seconds.toFixed(0)} s), ${size}: export time`,
      unit: "ms",
      lowerIsBetter: true,
      ours: { label: "plotloom-export animatic", samples },
      comparator: { label: "a quarter of the running time", samples: [(seconds * 1000) / 4] },
      target: "well under the comparator",
    });
    rows.push({
      figure: `animatic of a 60-shot episode, ${size}: file size`,
      unit: "MiB",
      lowerIsBetter: true,
      ours: { label: "plotloom-export animatic", samples: [mib] },
      comparator: null,
      target: null,
    });
  }
  writeRows("animatic", rows);
} finally {
  await service.stop();
}
