// A draft written while the disk is slow: the window's main loop goes on answering (WebDriver
// is served from it), and the page hears that the draft is saved only once it is on disk.
// Run by scripts/test-window, which builds the slow-disk shim and sets PLOTLOOM_SLOW_DISK.
import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { gone } from "./leaving.mjs";
import { Driver, freshHome, waitFor } from "./webdriver.mjs";

const binary = process.env.PLOTLOOM_BINARY;
const shim = process.env.PLOTLOOM_SLOW_DISK;
assert.ok(binary && shim, "run through scripts/test-window");

describe("drafts on a slow disk", { timeout: 90000 }, () => {
  const { home, env } = freshHome("plotloom-slow-disk-");
  const hold = join(home, "hold-writes");
  const draftFile = join(home, "data", "com.velquar.plotloom", "drafts", "a", "7", "31.txt");
  let driver;
  let session;

  async function openWindow() {
    session = await driver.newSession(binary);
    await waitFor(
      () => session.execute("return document.documentElement.dataset.fixture === 'ready'"),
      { what: "the entry page's script" },
    );
  }

  // Starts a save of `text` whose answer the page keeps in window.heldSave; resolves once
  // the page has sent it (which a main loop stuck in the disk would never let happen).
  function startSave(text) {
    return session.execute(
      `window.heldSave = "pending";
       window.__SHELL_INTERNALS__
         .invoke("save_draft", { account: "a", dramaId: "7", episodeId: "31", text: arguments[0] })
         .then((value) => { window.heldSave = { ok: true, value }; },
               (error) => { window.heldSave = { ok: false, error }; });`,
      text,
    );
  }

  before(async () => {
    driver = await Driver.start({ ...env, LD_PRELOAD: shim, PLOTLOOM_HOLD_WRITES: hold });
    await openWindow();
  });

  after(async () => {
    rmSync(hold, { force: true });
    await session?.delete().catch(() => {});
    await driver?.stop();
    rmSync(home, { recursive: true, force: true });
  });

  // Settles with the answer, or with "stalled" when the window gives none while the write
  // is held (a main loop stuck in the disk answers nothing until the disk does).
  function answeredWithin(ms, request) {
    let timer;
    const stalled = new Promise((resolve) => (timer = setTimeout(() => resolve("stalled"), ms)));
    return Promise.race([request, stalled]).finally(() => clearTimeout(timer));
  }

  test("the window answers while a draft's write is held, and the save settles after it", async (t) => {
    writeFileSync(hold, "");
    // Not awaited on its own: a main loop stuck in the disk would not even answer this.
    const started = startSave("慢盘上的草稿");
    await waitFor(() => existsSync(`${hold}.reached`), { what: "the draft's write to be held" });

    const askedAt = Date.now();
    const during = await answeredWithin(
      10000,
      started.then(() =>
        session.execute("return { save: window.heldSave, title: document.title }"),
      ),
    );
    const roundTripMs = Date.now() - askedAt;
    assert.notEqual(during, "stalled", "the window gave no answer while the disk was held");
    // Not yet on disk, so not yet answered.
    assert.deepEqual(during, { save: "pending", title: "织影工坊" });
    assert.equal(existsSync(draftFile), false);
    t.diagnostic(`a WebDriver round trip while the write was held: ${roundTripMs} ms`);

    rmSync(hold);
    const settled = await waitFor(
      () => session.execute("return window.heldSave !== 'pending' && window.heldSave"),
      {
        what: "the held save to settle",
      },
    );
    assert.deepEqual(settled, { ok: true, value: null });
    assert.equal(readFileSync(draftFile, "utf8"), "慢盘上的草稿");
  });

  test("a write still held when the program quits is finished before it ends", async () => {
    rmSync(`${hold}.reached`, { force: true });
    writeFileSync(hold, "");
    await startSave("退出前的最后一稿");
    await waitFor(() => existsSync(`${hold}.reached`), { what: "the draft's write to be held" });
    const pid = driver.windowPid();
    assert.ok(pid, "the window's process");
    process.kill(pid, "SIGTERM");
    await waitFor(() => driver.log().includes("waiting for the page's last writes"), {
      what: "the program to wait for the held write",
    });
    assert.ok(!gone(pid), "the program waits for the disk");
    rmSync(hold);
    await waitFor(() => gone(pid), { what: "the program to end", timeoutMs: 10000 });
    assert.equal(readFileSync(draftFile, "utf8"), "退出前的最后一稿");
    assert.doesNotMatch(driver.log(), /did not finish the page's last writes/);
  });
});
