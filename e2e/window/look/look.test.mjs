// The look of every screen in the real window: the built UI embedded in the executable, talking
// to a local service that this file starts, driven through WebKitWebDriver. For each screen the
// table of screens.mjs is read with getComputedStyle/getBoundingClientRect at 1440 × 900, and
// screenshots at 1440 × 900 and at the 1100 × 700 minimum go to e2e/artifacts/window/.
// Run by scripts/test-look, which builds the executable and sets PLOTLOOM_BINARY.
import assert from "node:assert/strict";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { startService } from "../service.mjs";
import { Driver, freshHome, waitFor } from "../webdriver.mjs";
import { SCREENS } from "./screens.mjs";
import { TRANSITIONS_DONE, compareTable, formatDifferences } from "./values.mjs";

const binary = process.env.PLOTLOOM_BINARY;
const servicePort = process.env.LOOK_SERVICE_PORT;
assert.ok(binary && servicePort, "run through scripts/test-look");

const here = dirname(fileURLToPath(import.meta.url));
const repo = join(here, "..", "..", "..");
const artifacts = join(repo, "e2e", "artifacts", "window");
const SIZES = [
  [1440, 900],
  [1100, 700],
];

describe("the look of each screen in the real window", { timeout: 600000 }, () => {
  const { home, env } = freshHome("plotloom-look-");
  let service;
  let driver;
  let session;
  let page;

  async function resize(width, height) {
    await session.request("POST", "/window/rect", { width, height });
    await waitFor(
      async () => {
        // The window holds the menu bar above the page, so only the width carries over.
        const rect = await session.request("GET", "/window/rect");
        const innerWidth = await session.execute("return innerWidth");
        if (rect.width === width && rect.height === height && innerWidth === width) return true;
        throw new Error(
          `the window is ${rect.width} × ${rect.height}, the page ${innerWidth} wide`,
        );
      },
      { what: `a ${width} × ${height} window`, timeoutMs: 10000 },
    );
  }

  async function screenshot(name, [width, height]) {
    await resize(width, height);
    // Two frames, so the layout of the new size is what gets painted.
    await session.executeAsync(
      "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true;",
    );
    const png = await session.screenshot();
    writeFileSync(join(artifacts, `${name}-${width}x${height}.png`), Buffer.from(png, "base64"));
  }

  before(async () => {
    mkdirSync(artifacts, { recursive: true });
    service = await startService(servicePort);
    driver = await Driver.start(env);
    session = await driver.newSession(binary);
    page = {
      service,
      run: (body, ...args) => session.execute(body, ...args),
      waitFor: (condition, what) => waitFor(condition, { what, timeoutMs: 30000 }),
    };
    await resize(...SIZES[0]);
  });

  after(async () => {
    await session?.delete().catch(() => {});
    await driver?.stop();
    service?.child.kill();
    rmSync(home, { recursive: true, force: true });
  });

  for (const screen of SCREENS) {
    test(screen.name, async () => {
      await screen.reach(page);
      // Two frames, so that transitions the last step started exist before they are awaited.
      await session.executeAsync(
        "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true;",
      );
      await page.waitFor(() => page.run(TRANSITIONS_DONE), "transitions to end");
      const differences = await compareTable(page.run, screen.table);
      for (const size of SIZES) await screenshot(screen.name, size);
      await resize(...SIZES[0]);
      assert.equal(
        differences.length,
        0,
        `${screen.name}: values differ from the theme\n${formatDifferences(differences)}`,
      );
    });
  }
});
