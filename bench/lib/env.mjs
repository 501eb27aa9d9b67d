// Paths and per-run surroundings shared by the benchmarks.
import { cpSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { spawn } from "node:child_process";
import { BENCH_DIR } from "./results.mjs";

export const REPO = join(BENCH_DIR, "..");
export const BENCH_BUILD = process.env.BENCH_BUILD_DIR
  ? join(REPO, process.env.BENCH_BUILD_DIR)
  : join(REPO, "build-bench");
export const RELEASE_BUILD = join(REPO, process.env.RELEASE_BUILD_DIR ?? "build");
export const MINIMAL = join(BENCH_BUILD, "bench", "minimal_webkit");
export const PIXEL_WAIT = join(BENCH_BUILD, "bench", "pixel_wait");
export const PIXEL_CHANGE = join(BENCH_BUILD, "bench", "pixel_change");
// The virtual screen every window benchmark runs on, and the window size of both windows.
export const SCREEN = { width: 1920, height: 1080 };
export const WINDOW = { width: 1440, height: 900 };
export const PAGES = join(BENCH_DIR, "pages");
export const UI_DIST = join(REPO, "ui", "dist");
export const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 10);

// One shader cache for every WebKitGTK side: a fresh one costs seconds under software
// rendering, so all sides must see the same state (the warm-up round fills it).
export const SHADER_CACHE = mkdtempSync(join(tmpdir(), "bench-shaders-"));

// A fresh home per launch, so no side reuses another's profile or storage.
export function freshHome() {
  const home = mkdtempSync(join(tmpdir(), "bench-home-"));
  return {
    home,
    env: {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CACHE_HOME: join(home, "cache"),
      XDG_CONFIG_HOME: join(home, "config"),
      MESA_SHADER_CACHE_DIR: SHADER_CACHE,
    },
    remove: () => rmSync(home, { recursive: true, force: true }),
  };
}

// A copy of ui/dist on a loopback static server, for the browser side.
export async function serveDistCopy(port) {
  const dir = mkdtempSync(join(tmpdir(), "bench-dist-"));
  cpSync(UI_DIST, dir, { recursive: true });
  const child = spawn("node", [join(REPO, "e2e", "static-server.mjs"), dir, String(port)], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  await new Promise((resolve, reject) => {
    child.stdout.once("data", resolve);
    child.once("exit", (code) => reject(new Error(`static server exited ${code}`)));
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    stop: () => {
      child.kill();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Alternates the order of the sides from round to round, so no side always runs first.
export function orderFor(round, sides) {
  const shift = round % sides.length;
  return [...sides.slice(shift), ...sides.slice(0, shift)];
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
