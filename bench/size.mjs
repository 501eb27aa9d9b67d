// Size of what ships: the stripped executable (beside the stripped minimal window), the
// embedded UI files raw and Brotli-compressed as the release build holds them, and the
// Debian package when one has been built in build/.
// Usage: node bench/size.mjs
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { BENCH_BUILD, MINIMAL, RELEASE_BUILD } from "./lib/env.mjs";
import { writeRows } from "./lib/results.mjs";

const scratch = mkdtempSync(join(tmpdir(), "bench-size-"));

function strippedSize(binary) {
  const out = join(scratch, "stripped");
  execFileSync("strip", ["-o", out, binary]);
  return statSync(out).size;
}

// The asset bench lists every embedded file with its raw and compressed size.
function assetSizes() {
  const text = execFileSync(join(BENCH_BUILD, "bench", "asset_serving_bench"), {
    encoding: "utf8",
  });
  let raw = 0;
  let brotli = 0;
  for (const match of text.matchAll(/\s(\d+) bytes \(\s*(\d+) compressed\)/g)) {
    raw += Number(match[1]);
    brotli += Number(match[2]);
  }
  if (!raw) throw new Error(`no asset sizes in:\n${text}`);
  return { raw, brotli };
}

const one = (label, value) => ({ label, samples: [value] });
try {
  const { raw, brotli } = assetSizes();
  const rows = [
    {
      figure: "stripped executable",
      unit: "B",
      lowerIsBetter: true,
      ours: one("plotloom-desktop", strippedSize(join(RELEASE_BUILD, "plotloom-desktop"))),
      comparator: one("minimal WebKitGTK window", strippedSize(MINIMAL)),
      target: null,
    },
    {
      figure: "embedded UI files, Brotli (as embedded) vs raw",
      unit: "B",
      lowerIsBetter: true,
      ours: one("Brotli", brotli),
      comparator: one("raw", raw),
      target: null,
    },
  ];
  // `make package` writes the Debian package to build/packages/.
  const packages = join(RELEASE_BUILD, "packages");
  const debs = existsSync(packages) ? readdirSync(packages).filter((f) => f.endsWith(".deb")) : [];
  for (const deb of debs) {
    rows.push({
      figure: `Debian package ${deb}`,
      unit: "B",
      lowerIsBetter: true,
      ours: one("package", statSync(join(packages, deb)).size),
      comparator: null,
      target: null,
    });
  }
  writeRows("size", rows);
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
