// What the screen shows of the window, read from the X screen's own pixels (screen.py): the
// first frames of a start are already the page's dark, and under a window manager that does
// not composite (openbox) menus and dialogs leave nothing behind on the page when they close.
// Run by scripts/test-window (no GPU there, so the page is drawn without compositing).
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { pressKeys } from "./leaving.mjs";
import { Driver, freshHome, waitFor } from "./webdriver.mjs";

const binary = process.env.PLOTLOOM_BINARY;
assert.ok(binary, "run through scripts/test-window");

const here = dirname(fileURLToPath(import.meta.url));
const SCREEN = join(here, "screen.py");
const PYTHON = "/usr/bin/python3"; // Debian's, with the gi bindings
const ready = (session) =>
  waitFor(() => session.execute("return document.documentElement.dataset.fixture === 'ready'"), {
    what: "the entry page's script",
  });

function screen(...args) {
  const run = spawnSync(PYTHON, [SCREEN, ...args], { encoding: "utf8" });
  assert.equal(run.status, 0, `screen.py ${args.join(" ")}: ${run.stdout}${run.stderr}`);
  return run.stdout;
}

test("the first frames of a start are the page's dark, never GTK's light grey", async () => {
  const { home, env } = freshHome("plotloom-frames-");
  const watcher = spawn(PYTHON, [SCREEN, "first-frames", "com.velquar.plotloom"], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  let out = "";
  watcher.stdout.on("data", (chunk) => (out += chunk));
  const finished = new Promise((resolve) => watcher.once("exit", resolve));
  const driver = await Driver.start(env);
  try {
    await ready(await driver.newSession(binary));
    watcher.stdin.end("stop\n");
    assert.equal(await finished, 0);
  } finally {
    watcher.kill();
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  }
  const { frames } = JSON.parse(out);
  assert.ok(frames.length > 0, "frames were grabbed");
  // The page's own light text is a small share of its pixels; GTK's empty window is all.
  const light = frames.filter((f) => f.light > 0.2);
  assert.deepEqual(light, [], `light frames among ${frames.length}`);
});

describe("under a window manager that does not composite", { timeout: 120000 }, () => {
  const { home, env } = freshHome("plotloom-openbox-");
  const shots = mkdtempSync(join(tmpdir(), "plotloom-shots-"));
  let openbox;
  let driver;
  let session;
  let pid;

  const grab = (name) => {
    const file = join(shots, `${name}.png`);
    screen("grab", String(pid), file);
    return file;
  };
  const differs = (a, b) => JSON.parse(screen("differ", a, b));

  before(async () => {
    openbox = spawn("openbox", [], { env, stdio: "ignore" });
    driver = await Driver.start(env);
    session = await driver.newSession(binary);
    await ready(session);
    pid = await waitFor(() => driver.windowPid(), { what: "the window's process" });
    // The window manager has framed and placed the window: its pixels hold still.
    let last = grab("settle");
    await waitFor(
      () => {
        const now = grab("settle-next");
        const still = differs(last, now).count === 0;
        last = now;
        return still;
      },
      { what: "the window to settle", intervalMs: 300 },
    );
  });

  after(async () => {
    await driver?.stop();
    openbox?.kill();
    rmSync(home, { recursive: true, force: true });
    rmSync(shots, { recursive: true, force: true });
  });

  // Each way opens something over the page and closes it with Escape; `shown` tells from the
  // changed pixels' box that it is on screen (menus hang from the menu bar, the dialog is
  // centred on the window).
  const menuShown = ({ count }) => count > 0;
  const dialogShown = ({ box }) => box !== null && box[3] > 300;
  const openings = [
    ["the first menu (F10)", ["F10"], menuShown],
    ["the 帮助 menu (F10, five to the right)", ["F10", ...Array(5).fill("Right")], menuShown],
    // The menu opens with nothing selected: Down selects 关于, Enter opens it.
    ["the About dialog (F10, Down, Enter)", ["F10", "Down", "Return"], dialogShown],
  ];
  for (const [name, open, shown] of openings) {
    test(`${name} shows, and once closed the page's pixels are as they were`, async () => {
      const before = grab("before");
      for (const key of open) pressKeys(key);
      await waitFor(() => shown(differs(before, grab("open"))), { what: `${name} to show` });
      pressKeys("Escape");
      let left;
      try {
        await waitFor(() => (left = differs(before, grab("after"))).count === 0, {
          what: `${name} to leave no trace`,
          timeoutMs: 5000,
        });
      } catch (error) {
        error.message += `: ${JSON.stringify(left)}`;
        throw error;
      }
    });
  }
  test("a tooltip shows over the page, and once gone the page's pixels are as they were", async () => {
    // A control with a tooltip, as the top bar's ⚙ has one; the pointer starts off it.
    const pageHeight = await session.execute(`
      const gear = document.createElement("div");
      gear.id = "gear";
      gear.title = "设置";
      gear.style.cssText = "position: fixed; left: 200px; top: 200px; width: 40px; height: 40px;";
      document.body.append(gear);
      return innerHeight;`);
    const at = (x, y) => screen("move", String(pid), String(x), String(y), String(pageHeight));
    at(600, 600);
    const before = grab("tooltip-before");
    try {
      at(220, 220);
      await waitFor(() => differs(before, grab("tooltip-open")).count > 0, {
        what: "the tooltip to show",
      });
      at(600, 600);
      let left;
      try {
        await waitFor(() => (left = differs(before, grab("tooltip-after"))).count === 0, {
          what: "the tooltip to leave no trace",
          timeoutMs: 5000,
        });
      } catch (error) {
        error.message += `: ${JSON.stringify(left)}`;
        throw error;
      }
    } finally {
      await session.execute(`document.getElementById("gear").remove();`);
    }
  });
});
