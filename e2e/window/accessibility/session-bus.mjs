// A session bus of the test's own, on which the toolkits start the accessibility bus: what a
// screen reader reads the window's tree from (AT-SPI).
import { execFile, spawn } from "node:child_process";
import { promisify } from "node:util";
import { waitFor } from "../webdriver.mjs";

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
