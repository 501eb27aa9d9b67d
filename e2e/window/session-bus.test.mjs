// A session bus that takes the connection and then never answers (a wedged desktop session)
// must not hang the start: the window still opens its page, as it does without a bus.
// Run by scripts/test-window.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { Driver, freshHome, waitFor } from "./webdriver.mjs";

const binary = process.env.PLOTLOOM_BINARY;
assert.ok(binary, "run through scripts/test-window");

test(
  "a session bus that accepts and never answers: the window still starts",
  { timeout: 60000 },
  async () => {
    const folder = mkdtempSync(join(tmpdir(), "plotloom-mute-bus-"));
    const socket = join(folder, "bus");
    const held = [];
    const mute = createServer((connection) => held.push(connection)); // reads, never writes
    await new Promise((resolve) => mute.listen(socket, resolve));
    const { home, env } = freshHome("plotloom-mute-bus-");
    const busEnv = { ...env, DBUS_SESSION_BUS_ADDRESS: `unix:path=${socket}` };
    delete busEnv.NO_AT_BRIDGE; // the accessibility bridge asks the bus first
    const driver = await Driver.start(busEnv);
    try {
      const session = await driver.newSession(binary);
      await waitFor(
        () => session.execute("return document.documentElement.dataset.fixture === 'ready'"),
        { what: "the entry page's script" },
      );
      assert.ok(held.length > 0, "the program did try the bus");
    } finally {
      await driver.stop();
      for (const connection of held) connection.destroy();
      mute.close();
      rmSync(folder, { recursive: true, force: true });
      rmSync(home, { recursive: true, force: true });
    }
  },
);
