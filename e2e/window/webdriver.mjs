// A minimal W3C WebDriver client for WebKitWebDriver, plus the processes around it: the
// driver runs in a process group of its own so that it, the window it starts and the
// window's web processes all go away together, also when a test fails.
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

// A fresh home for one window: its data and cache folders inside it, so no test sees
// another's session or images. Answers the folder and the environment to start with.
export function freshHome(prefix) {
  const home = mkdtempSync(join(tmpdir(), prefix));
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
  };
  return { home, env };
}

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export async function waitFor(
  condition,
  { timeoutMs = 20000, intervalMs = 50, what = "condition" } = {},
) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  for (;;) {
    try {
      const value = await condition();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ""}`);
    }
    await new Promise((resolve) => setTimeout(resolve, intervalMs));
  }
}

export class Driver {
  static async start(env) {
    const port = await freePort();
    const child = spawn("WebKitWebDriver", [`--port=${port}`], {
      env,
      detached: true,
      stdio: ["ignore", "ignore", "pipe"],
    });
    let log = "";
    child.stderr.on("data", (chunk) => (log += chunk));
    const driver = new Driver(child, `http://127.0.0.1:${port}`, () => log);
    const exited = new Promise((resolve) => child.once("exit", resolve));
    await Promise.race([
      waitFor(async () => (await driver.request("GET", "/status")).ready, {
        what: "WebKitWebDriver",
      }),
      exited.then(() => {
        throw new Error(`WebKitWebDriver exited: ${log}`);
      }),
    ]);
    return driver;
  }

  constructor(child, baseUrl, log) {
    this.child = child;
    this.baseUrl = baseUrl;
    this.log = log;
  }

  async request(method, path, body) {
    const response = await fetch(this.baseUrl + path, {
      method,
      headers: body ? { "content-type": "application/json" } : {},
      body: body ? JSON.stringify(body) : undefined,
    });
    const { value } = await response.json();
    if (!response.ok) {
      throw new Error(`${method} ${path}: ${value?.error}: ${value?.message}\n${this.log()}`);
    }
    return value;
  }

  // Launches the window; it opens on its entry page.
  async newSession(binary) {
    const value = await this.request("POST", "/session", {
      capabilities: {
        alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation"] } },
      },
    });
    return new Session(this, value.sessionId);
  }

  // The window process the driver started, or undefined while there is none.
  windowPid() {
    for (const entry of readdirSync("/proc")) {
      if (!/^\d+$/.test(entry)) continue;
      let stat;
      try {
        stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      } catch {
        continue; // gone meanwhile
      }
      // "pid (comm) state ppid …"; the name is cut to 15 bytes.
      const close = stat.lastIndexOf(")");
      const name = stat.slice(stat.indexOf("(") + 1, close);
      const parent = Number(stat.slice(close + 2).split(" ")[1]);
      if (parent === this.child.pid && "plotloom-desktop".startsWith(name)) return Number(entry);
    }
    return undefined;
  }

  // Ends the driver and everything it started.
  async stop() {
    if (this.child.exitCode !== null || this.child.signalCode !== null) return;
    const exited = new Promise((resolve) => this.child.once("exit", resolve));
    const kill = (signal) => {
      try {
        process.kill(-this.child.pid, signal);
      } catch {
        // already gone
      }
    };
    kill("SIGTERM");
    const timer = setTimeout(() => kill("SIGKILL"), 3000);
    await exited;
    clearTimeout(timer);
  }
}

export class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }

  request(method, path, body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  url() {
    return this.request("GET", "/url");
  }

  navigate(url) {
    return this.request("POST", "/url", { url });
  }

  execute(script, ...args) {
    return this.request("POST", "/execute/sync", { script, args });
  }

  // Runs `body` as an async function; its result comes back through WebDriver.
  executeAsync(body, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${body} })(...Array.prototype.slice.call(arguments, 0, -1))
        .then(done, (e) => done({ scriptError: String(e) }));`;
    return this.request("POST", "/execute/async", { script, args });
  }

  // The first element that matches `css`, as WebDriver refers to it
  // (an XPath when it starts with "/" or "(").
  async find(css) {
    const using = /^[/(]/.test(css) ? "xpath" : "css selector";
    const found = await this.request("POST", "/element", { using, value: css });
    return Object.values(found)[0];
  }

  // A real click: pointer events, focus moves (and the element it leaves gets its blur).
  async click(css) {
    await this.request("POST", `/element/${await this.find(css)}/click`, {});
  }

  // Real key presses into the element, focused first with the caret at its end.
  async type(css, text) {
    await this.request("POST", `/element/${await this.find(css)}/value`, { text });
  }

  // Calls the bridge from the page; answers { ok, value } or { ok: false, error, type }.
  invoke(cmd, args) {
    return this.executeAsync(
      `try {
         return { ok: true, value: await window.__SHELL_INTERNALS__.invoke(args[0], args[1]) };
       } catch (e) {
         return { ok: false, error: e, type: typeof e };
       }`,
      cmd,
      args,
    );
  }

  // The page as a PNG in Base64. Drawn without compositing, WebKit takes the picture after
  // its next paint, and a page that holds still never paints: a transparent outline toggled
  // on the root until the picture is back gives it paints that change no pixel.
  async screenshot() {
    await this.execute(`const root = document.documentElement.style;
      window.__screenshotPaints = setInterval(() => {
        root.outline = root.outline ? "" : "1px solid transparent";
      }, 16);`);
    try {
      return await this.request("GET", "/screenshot");
    } finally {
      await this.execute(
        `clearInterval(window.__screenshotPaints);
        const root = document.documentElement;
        root.style.outline = "";
        if (!root.style.cssText) root.removeAttribute("style");`,
      ).catch(() => {});
    }
  }

  delete() {
    return this.driver.request("DELETE", `/session/${this.id}`);
  }
}
