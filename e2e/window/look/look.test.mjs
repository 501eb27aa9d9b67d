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

  // The page's font stacks keep only the families the shell found on this machine. That must
  // never change a glyph: each stack draws the same pixels as the theme writes it, in every
  // weight the theme uses, for Latin, digits, Han, punctuation and emoji.
  test("the font stacks keep only this machine's families and draw as written", async () => {
    const stacks = await page.run(`
      const written = {};
      for (const sheet of document.styleSheets)
        for (const rule of sheet.cssRules)
          if (rule.selectorText === ":root")
            for (const p of ["--f", "--mono"]) written[p] = rule.style.getPropertyValue(p).trim() || written[p];
      const texts = ["Aa Hello, World! 0123456789 ¥12.50", "织影工坊 重生之复仇千金 第三集", "，。「」——…·《》", "🎬✨"];
      const pixels = (font, text) => {
        const canvas = document.createElement("canvas");
        canvas.width = 900;
        canvas.height = 48;
        const context = canvas.getContext("2d");
        context.font = font;
        context.fillText(text, 2, 34);
        return Array.from(context.getImageData(0, 0, 900, 48).data).join();
      };
      const out = [];
      for (const [property, stack] of Object.entries(written)) {
        const kept = getComputedStyle(document.documentElement).getPropertyValue(property).trim();
        const differing = [];
        for (const weight of [400, 500, 600, 700, 800])
          for (const text of texts)
            if (pixels(weight + " 18px " + stack, text) !== pixels(weight + " 18px " + kept, text))
              differing.push(weight + " " + text);
        out.push({ property, stack, kept, differing });
      }
      return out;`);
    assert.equal(stacks.length, 2, JSON.stringify(stacks));
    for (const { property, stack, kept, differing } of stacks) {
      // No machine has every family the theme names (-apple-system is no family on Linux).
      assert.notEqual(kept, stack, `${property} was left as written`);
      assert.match(kept, /(sans-serif|monospace)$/, `${property}: ${kept}`);
      assert.deepEqual(differing, [], `${property}: "${kept}" draws unlike "${stack}"`);
    }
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
