// A session bus of the test's own, on which the toolkits start the accessibility bus: what a
// screen reader reads the window's tree from (AT-SPI); the real window on it beside the local
// service; and the readings of AT-SPI that a test waits on.
import { execFile, spawn } from "node:child_process";
import { promisify } from "node:util";
import { startService } from "../service.mjs";
import { Driver, waitFor } from "../webdriver.mjs";

const run = promisify(execFile);

/** A session bus of its own, and the environment that points at it. */
export async function startSessionBus(env) {
  const child = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    detached: true,
    stdio: ["ignore", "pipe", "inherit"],
  });
  let out = "";
  child.stdout.on("data", (chunk) => (out += chunk));
  const address = await waitFor(() => out.includes("\n") && out.trim(), { what: "a session bus" });
  const busEnv = { ...env, DBUS_SESSION_BUS_ADDRESS: address };
  delete busEnv.NO_AT_BRIDGE;
  // Tells the toolkits that an assistive technology listens (starts the accessibility bus).
  await run(
    "dbus-send",
    ["--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus"].concat([
      "org.freedesktop.DBus.Properties.Set",
      "string:org.a11y.Status",
      "string:IsEnabled",
      "variant:boolean:true",
    ]),
    { env: busEnv },
  );
  return {
    env: busEnv,
    stop() {
      // The bus and what it started (the accessibility bus, its registry) go together.
      try {
        process.kill(-child.pid, "SIGTERM");
      } catch {
        // already gone
      }
    },
  };
}

/** The real window on a session bus of its own, beside the local service; `stop` ends all. */
export async function windowOnItsOwnBus({ env, binary, servicePort }) {
  const parts = { bus: await startSessionBus(env) };
  const stop = async () => {
    await parts.session?.delete().catch(() => {});
    await parts.driver?.stop();
    parts.service?.child.kill();
    parts.bus.stop();
  };
  try {
    parts.service = await startService(servicePort);
    parts.driver = await Driver.start(parts.bus.env);
    parts.session = await parts.driver.newSession(binary);
  } catch (error) {
    await stop();
    throw error;
  }
  return { ...parts, stop };
}

/**
 * Runs the reader `script` (Debian's python3) on the bus until `ready` holds for what it
 * printed (JSON); answers that reading. The last one joins the error, as `describe` puts it.
 */
export async function readingWhen(busEnv, script, ready, what, describe = JSON.stringify) {
  let last;
  try {
    return await waitFor(
      async () => {
        const { stdout } = await run("/usr/bin/python3", [script], {
          env: busEnv,
          maxBuffer: 1 << 26,
        });
        last = JSON.parse(stdout);
        return ready(last) && last;
      },
      { what, timeoutMs: 30000, intervalMs: 200 },
    );
  } catch (error) {
    error.message += `\n${last === undefined ? "nothing read" : describe(last)}`;
    throw error;
  }
}
