// The installed program, from an install prefix and from the Debian package unpacked into a
// throwaway root. Each start must reach the entry
// page: its script reads a stored session through the bridge, asks the service about it,
// and, told that the session is over, forgets it and stays on the sign-in screen.
// Run by scripts/test-install inside a virtual display and a session bus of its own; it
// sets the variables read below.
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { waitFor } from "../window/webdriver.mjs";

const binaries = JSON.parse(process.env.PLOTLOOM_INSTALLED ?? "null");
const desktopEntry = process.env.PLOTLOOM_DESKTOP_ENTRY;
const sessionFileKey = process.env.SESSION_FILE_KEY;
const apiBaseUrl = process.env.API_BASE_URL;
assert.ok(
  binaries && desktopEntry && sessionFileKey && apiBaseUrl,
  "run through scripts/test-install",
);

const APP_ID = "com.velquar.plotloom";
const TOKEN = "tok_install_check";

// The session file as the program writes it: each UTF-8 byte XORed with key byte (i mod 33).
function sessionFileText(token) {
  const key = Buffer.from(sessionFileKey, "latin1");
  return Buffer.from(Buffer.from(token, "utf8").map((b, i) => b ^ key[i % key.length])).toString(
    "base64",
  );
}

function desktopEntryValue(key) {
  const line = readFileSync(desktopEntry, "utf8")
    .split("\n")
    .find((l) => l.startsWith(`${key}=`));
  return line?.slice(key.length + 1);
}

// The top-level windows on the display, top of the stacking order first (xwininfo's order).
function topLevelWindows() {
  const tree = execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
  return [...tree.matchAll(/^\s+(0x[0-9a-f]+) .*?: \("([^"]*)" "([^"]*)"\)/gm)].map(
    ([, id, instance, klass]) => ({ id, instance, klass }),
  );
}

// Whether a program holds the identifier's name on the session bus: the one running instance.
function instanceRegistered() {
  const reply = execFileSync(
    "dbus-send",
    [
      "--session",
      "--print-reply",
      "--dest=org.freedesktop.DBus",
      "/org/freedesktop/DBus",
      "org.freedesktop.DBus.NameHasOwner",
      `string:${APP_ID}`,
    ],
    { encoding: "utf8" },
  );
  return /boolean true/.test(reply);
}

function isViewable(id) {
  return /Map State: IsViewable/.test(execFileSync("xwininfo", ["-id", id], { encoding: "utf8" }));
}

function viewableWindowsOf(klass) {
  return topLevelWindows().filter((w) => w.klass === klass && isViewable(w.id));
}

// A stand-in for the service that records each request and calls every session over.
async function startService() {
  const seen = [];
  const server = createServer((req, res) => {
    seen.push({ method: req.method, url: req.url, headers: req.headers });
    res.writeHead(req.method === "OPTIONS" ? 204 : 200, {
      "access-control-allow-origin": req.headers.origin ?? "*",
      "access-control-allow-headers": "authorization, content-type",
      "access-control-allow-methods": "GET, POST, OPTIONS",
      "content-type": "application/json",
    });
    res.end(
      req.method === "OPTIONS"
        ? undefined
        : JSON.stringify({ ok: false, error: "session expired" }),
    );
  });
  const { hostname, port } = new URL(apiBaseUrl);
  await new Promise((resolve, reject) => {
    server.once("error", (error) =>
      reject(new Error(`the service stand-in cannot listen on ${apiBaseUrl}: ${error.message}`)),
    );
    server.listen(Number(port || 80), hostname, resolve);
  });
  return { server, seen };
}

// Starts `binary` with the given home, in a process group of its own so that its web
// processes can be stopped with it.
function launch(binary, home) {
  const child = spawn(binary, [], {
    detached: true,
    env: {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CACHE_HOME: join(home, "cache"),
    },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let log = "";
  child.stderr.on("data", (chunk) => (log += chunk));
  const run = { child, exit: null, log: () => log };
  run.exited = new Promise((resolve) =>
    child.once("exit", (code, signal) => resolve((run.exit = { code, signal }))),
  );
  return run;
}

function signalGroup(run, signal) {
  try {
    process.kill(-run.child.pid, signal);
    return true;
  } catch {
    return false; // the whole group is gone
  }
}

async function stop(run) {
  signalGroup(run, "SIGTERM");
  await run.exited;
  await waitFor(() => !signalGroup(run, 0), { what: "the program's web processes to end" });
}

for (const [where, binary] of Object.entries(binaries)) {
  describe(`the program ${where}`, { timeout: 90000 }, () => {
    const home = mkdtempSync(join(tmpdir(), "plotloom-installed-"));
    const sessionFile = join(home, "data", APP_ID, "session.dat");
    let service;
    let first;
    let window;

    before(async () => {
      service = await startService();
      mkdirSync(join(home, "data", APP_ID), { recursive: true });
      writeFileSync(sessionFile, sessionFileText(TOKEN), { mode: 0o600 });
      first = launch(binary, home);
    });

    after(async () => {
      if (first) await stop(first);
      // The next start must not find this one still registered.
      await waitFor(() => !instanceRegistered(), { what: "the bus name to be released" });
      service?.server.close();
      rmSync(home, { recursive: true, force: true, maxRetries: 5 });
    });

    test("starts to the sign-in screen: the page asks the service about the stored session and forgets it", async () => {
      const check = await waitFor(
        () => service.seen.find((r) => r.method === "GET" && r.url === "/api/platform/balance"),
        { what: "the page's balance request" },
      );
      assert.equal(check.headers.authorization, `Bearer ${TOKEN}`);
      assert.equal(check.headers.origin, "app://localhost");
      await waitFor(() => !existsSync(sessionFile), {
        what: "the refused session to be forgotten",
      });
      assert.equal(first.child.exitCode, null, first.log());
    });

    test("maps one window whose WM_CLASS is the desktop entry's StartupWMClass", async () => {
      const wmClass = desktopEntryValue("StartupWMClass");
      assert.equal(wmClass, APP_ID);
      [window] = await waitFor(
        () => {
          const windows = viewableWindowsOf(wmClass);
          return windows.length === 1 && windows;
        },
        { what: "the main window to be mapped" },
      );
      assert.deepEqual(
        { instance: window.instance, klass: window.klass },
        { instance: wmClass, klass: wmClass },
      );
    });

    test("a second start brings the open window to the front and opens no other", async () => {
      assert.ok(instanceRegistered(), "the running program holds the bus name");
      // Something else on top first.
      const cover = spawn("xmessage", ["-geometry", "400x200+0+0", "cover"], { stdio: "ignore" });
      try {
        const topIs = (klass) => topLevelWindows().find((w) => isViewable(w.id))?.klass === klass;
        await waitFor(() => topIs("Xmessage"), { what: "the cover window on top" });

        const second = launch(binary, home);
        try {
          const exit = await waitFor(() => second.exit, {
            what: "the second start to hand over and exit",
            timeoutMs: 30000,
          });
          assert.deepEqual(exit, { code: 0, signal: null }, second.log());
        } finally {
          await stop(second);
        }

        await waitFor(() => topIs(APP_ID), { what: "the open window to come to the front" });
        assert.deepEqual(
          viewableWindowsOf(APP_ID).map((w) => w.id),
          [window.id],
        );
        assert.equal(first.child.exitCode, null, first.log());
      } finally {
        cover.kill();
      }
    });
  });
}
