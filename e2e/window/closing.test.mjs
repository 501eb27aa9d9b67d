// Every way out of the program waits for the page: the window hides at once, and the program
// ends when the page's before-quit handlers settle, or at the shell's limit when they never do.
// The fixture page stands in for the workspace with a handler the test settles itself.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { test } from "node:test";
import { closeRequest, gone, pressKeys } from "./leaving.mjs";
import { Driver, freshHome, waitFor } from "./webdriver.mjs";

const binary = process.env.PLOTLOOM_BINARY;
assert.ok(binary, "run through scripts/test-window");
// A window on the fixture page whose before-quit handler waits until the test says so.
async function windowHoldingQuit() {
  const { home, env } = freshHome("plotloom-closing-");
  const driver = await Driver.start(env);
  const session = await driver.newSession(binary);
  await waitFor(
    () => session.execute("return document.documentElement.dataset.fixture === 'ready'"),
    { what: "the entry page's script" },
  );
  await session.execute(`
    window.quitAsked = 0;
    window.__SHELL_INTERNALS__.onBeforeQuit(() => {
      window.quitAsked++;
      return new Promise((resolve) => (window.releaseQuit = resolve));
    });`);
  const pid = driver.windowPid();
  assert.ok(pid, "the window's process");
  const stop = async () => {
    await driver.stop();
    rmSync(home, { recursive: true, force: true });
  };
  return { session, pid, stop };
}

test("the window manager's close request: the window hides, the program ends once the page has answered", async () => {
  const { session, pid, stop } = await windowHoldingQuit();
  try {
    closeRequest(pid);
    await waitFor(async () => (await session.execute("return window.quitAsked")) === 1, {
      what: "the page to be asked",
    });
    assert.equal(await session.execute("return document.visibilityState"), "hidden");
    closeRequest(pid); // asked again while waiting: still one question, still waiting
    assert.equal(await session.execute("return window.quitAsked"), 1);
    assert.ok(!gone(pid), "the program waits for the page");
    // The answer ends the program, which may cut off the reply to this very command.
    await session.execute("setTimeout(() => window.releaseQuit(), 50)").catch(() => {});
    await waitFor(() => gone(pid), { what: "the program to end", timeoutMs: 10000 });
  } finally {
    await stop();
  }
});

for (const [name, key] of [
  ["Ctrl+W (关闭窗口)", "w"],
  ["Ctrl+Q (退出织影工坊)", "q"],
]) {
  test(`${name} takes the same path: the program ends once the page has answered`, async () => {
    const { session, pid, stop } = await windowHoldingQuit();
    try {
      pressKeys("Control_L", key);
      await waitFor(async () => (await session.execute("return window.quitAsked")) === 1, {
        what: "the page to be asked",
      });
      assert.ok(!gone(pid), "the program waits for the page");
      await session.execute("setTimeout(() => window.releaseQuit(), 50)").catch(() => {});
      await waitFor(() => gone(pid), { what: "the program to end", timeoutMs: 10000 });
    } finally {
      await stop();
    }
  });
}

test("SIGTERM waits for the page like closing; a second one ends at once", async () => {
  const { session, pid, stop } = await windowHoldingQuit();
  try {
    process.kill(pid, "SIGTERM");
    await waitFor(async () => (await session.execute("return window.quitAsked")) === 1, {
      what: "the page to be asked",
    });
    assert.ok(!gone(pid), "the program waits for the page");
    process.kill(pid, "SIGTERM");
    await waitFor(() => gone(pid), { what: "the program to end", timeoutMs: 10000 });
  } finally {
    await stop();
  }
});

test("a page that never answers: the program ends by itself at the shell's limit", async () => {
  const { session, pid, stop } = await windowHoldingQuit();
  try {
    closeRequest(pid);
    await waitFor(async () => (await session.execute("return window.quitAsked")) === 1, {
      what: "the page to be asked",
    });
    await waitFor(() => gone(pid), { what: "the program to end", timeoutMs: 20000 });
  } finally {
    await stop();
  }
});
