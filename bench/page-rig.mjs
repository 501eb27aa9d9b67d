// What the page benchmarks share: the local service on a free loopback port,
// the UI built against it and served from another, Debian's Chromium through
// Playwright (from e2e/), accounts and seeded dramas through the service's
// development controls, and the PSS of a process tree.
import { execFileSync, spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { extname, join } from "node:path";
import { CHROMIUM, CHROMIUM_FLAGS } from "../e2e/chromium.mjs";

const root = join(import.meta.dirname, "..");
const { chromium } = createRequire(join(root, "e2e", "package.json"))("@playwright/test");

function startService(speed, appOrigin) {
  const child = spawn(
    "npm",
    ["--prefix", "localservice", "start", "--", "--port", "0", "--db", ":memory:"].concat([
      "--dev-controls",
      "--speed",
      String(speed),
      "--allow-origin",
      appOrigin,
    ]),
    { cwd: root, stdio: ["ignore", "pipe", "inherit"] },
  );
  return new Promise((resolve, reject) => {
    let seen = "";
    child.on("exit", (code) => reject(new Error(`localservice exited (${code})`)));
    child.stdout.on("data", (chunk) => {
      seen += chunk;
      const ready = /localservice listening on (http:\/\/\S+)/.exec(seen);
      if (ready) resolve({ child, url: ready[1] });
    });
  });
}

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
};

function serveFolder(dir) {
  const server = createServer(async (req, res) => {
    const path = new URL(req.url ?? "/", "http://x").pathname;
    const file = /^\/[\w./-]+\.(js|css)$/.test(path) && !path.includes("..") ? path : "/index.html";
    res.writeHead(200, { "content-type": TYPES[extname(file)] });
    res.end(await readFile(join(dir, file)));
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () =>
      resolve({ server, url: `http://127.0.0.1:${server.address().port}` }),
    ),
  );
}

/** Stands in for the shell's bridge: load_token answers the given token. */
function bridgeWithToken(token) {
  const invoke = (cmd) =>
    cmd === "load_token" ? Promise.resolve(token) : Promise.reject(`unknown command: ${cmd}`);
  Object.defineProperty(window, "__SHELL_INTERNALS__", {
    value: Object.freeze({ invoke }),
  });
}

export async function startRig({ speed = 20 } = {}) {
  // The page server first: the service grants CORS to its origin only.
  const dist = join(root, "build", "bench-pages");
  const app = await serveFolder(dist);
  const service = await startService(speed, app.url);
  execFileSync("npx", ["vite", "build", "--logLevel", "warn", "--outDir", dist, "--emptyOutDir"], {
    cwd: join(root, "ui"),
    env: { ...process.env, API_BASE_URL: service.url },
    stdio: "inherit",
  });

  async function dev(path, body) {
    const response = await fetch(service.url + path, {
      method: body === undefined ? "GET" : "POST",
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (answer.ok !== true) throw new Error(`${path}: ${answer.error ?? response.status}`);
    return answer;
  }

  let accounts = 0;
  return {
    serviceUrl: service.url,
    appUrl: app.url,
    dev,
    /** A new account with a large balance: { email, token }. */
    async account() {
      accounts += 1;
      const email = `bench-${process.pid}-${accounts}@example.com`;
      const { token } = await dev("/__dev/accounts", {
        email,
        password: "secret123",
        balance_yuan: 10_000,
      });
      return { email, token };
    },
    /** A finished drama of `episodes` × `shots` for the account; answers its id. */
    async seedDrama(email, episodes, shots) {
      return (
        await dev("/__dev/seed-drama", {
          email,
          episodes,
          shotsPerEpisode: shots,
        })
      ).id;
    },
    async launch() {
      return chromium.launch({
        executablePath: CHROMIUM,
        headless: true,
        args: CHROMIUM_FLAGS,
      });
    },
    /** A page of a new context whose stand-in bridge holds `token`. */
    async pageFor(browser, token, initScripts = []) {
      const context = await browser.newContext({
        viewport: { width: 1440, height: 900 },
        locale: "zh-CN",
      });
      await context.addInitScript(bridgeWithToken, token);
      for (const script of initScripts) await context.addInitScript(script);
      return context.newPage();
    },
    /** PSS of this process's descendants outside the service, in MiB. */
    browserPss: () => treePssMiB(process.pid, service.child.pid),
    async close() {
      app.server.close();
      service.child.kill("SIGTERM");
    },
  };
}

function parentsByPid() {
  const parents = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      parents.set(Number(name), ppid);
    } catch {
      // the process ended meanwhile
    }
  }
  return parents;
}

/** Sum of Pss over the descendants of `rootPid`, leaving out `skipPid`'s subtree. */
export function treePssMiB(rootPid, skipPid) {
  const parents = parentsByPid();
  const inTree = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at) ?? 0) {
      if (at === skipPid) return false;
      if (at === rootPid) return pid !== rootPid;
    }
    return false;
  };
  let kib = 0;
  for (const pid of parents.keys()) {
    if (!inTree(pid)) continue;
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      kib += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // the process ended meanwhile
    }
  }
  return kib / 1024;
}

/** A function body over `document` answering the element `selector` finds at `index`. */
export const nth = (selector, index = 0) =>
  `return document.querySelectorAll(${JSON.stringify(selector)})[${index}];`;

/** A function body answering the workspace tab whose label contains `label`. */
export const tab = (label) =>
  `return [...document.querySelectorAll(".wh .tab")].find((t) => t.textContent.includes(${JSON.stringify(label)}));`;

/**
 * Clicks the element `click` answers (a function body over `document`) and
 * answers the milliseconds until `until` (another) holds, checked on every DOM
 * change.
 */
export function timeUntil(page, click, until) {
  return page.evaluate(
    ({ click, until }) =>
      new Promise((resolve) => {
        const holds = new Function("document", until);
        const start = performance.now();
        window.__timedFrom = start;
        const observer = new MutationObserver(() => {
          if (!holds(document)) return;
          observer.disconnect();
          resolve(performance.now() - start);
        });
        observer.observe(document.body, {
          subtree: true,
          childList: true,
          attributes: true,
        });
        new Function("document", click)(document).click();
      }),
    { click, until },
  );
}

/**
 * The page's used JS heap after a full collection, in MiB, through the
 * DevTools protocol (works under a fake page clock, which hides
 * performance.memory).
 */
export async function pageHeapMiB(page) {
  const session = await page.context().newCDPSession(page);
  try {
    await session.send("HeapProfiler.collectGarbage");
    const { usedSize } = await session.send("Runtime.getHeapUsage");
    return usedSize / 2 ** 20;
  } finally {
    await session.detach();
  }
}
