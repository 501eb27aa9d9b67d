// Cold start to first paint of the entry page: launches the window through WebKitWebDriver
// several times and reports the median of (first contentful paint, in wall-clock time) minus
// (the moment the launch was requested). Each run starts a fresh process with a fresh home.
// Usage: node bench/cold-start.mjs <plotloom-desktop built with automation> [runs]
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Driver, waitFor } from "../e2e/window/webdriver.mjs";

const [binary, runsText = "7"] = process.argv.slice(2);
if (!binary) {
  console.error("usage: node bench/cold-start.mjs <plotloom-desktop> [runs]");
  process.exit(2);
}

async function oneRun() {
  const home = mkdtempSync(join(tmpdir(), "plotloom-bench-"));
  const driver = await Driver.start({
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, "d"),
  });
  try {
    const launched = Date.now();
    const session = await driver.newSession(binary);
    const paintedAt = await waitFor(
      () =>
        session.execute(`
          const paint = performance.getEntriesByName("first-contentful-paint")[0];
          return paint ? performance.timeOrigin + paint.startTime : null;`),
      { what: "first contentful paint" },
    );
    await session.delete();
    return paintedAt - launched;
  } finally {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

const times = [];
for (let i = 0; i < Number(runsText); i++) times.push(await oneRun());
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
console.log(
  `cold start to first contentful paint over ${times.length} runs (ms): ${times.map((t) => t.toFixed(0)).join(" ")}`,
);
console.log(`median: ${median.toFixed(0)} ms`);
