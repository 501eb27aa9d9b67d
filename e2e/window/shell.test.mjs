// The real window, driven through WebKitWebDriver: serving from the embedded table, the
// bridge and its refusals, the session file on disk, and cross-origin requests.
// Run by scripts/test-window, which builds the executable and sets PLOTLOOM_BINARY and
// SESSION_FILE_KEY.
import assert from "node:assert/strict";
import { readFileSync, readdirSync, rmSync, statSync, existsSync } from "node:fs";
import { spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { Driver, freshHome, waitFor } from "./webdriver.mjs";

const binary = process.env.PLOTLOOM_BINARY;
const sessionFileKey = process.env.SESSION_FILE_KEY;
assert.ok(binary && sessionFileKey, "run through scripts/test-window");

const APP_ORIGIN = "app://localhost";

// Base64 of the token's UTF-8 bytes, each XORed with key byte (i mod 33).
function expectedFileText(token) {
  const key = Buffer.from(sessionFileKey, "latin1");
  const bytes = Buffer.from(token, "utf8").map((b, i) => b ^ key[i % key.length]);
  return Buffer.from(bytes).toString("base64");
}

// A loopback HTTP server that records what it saw; `handler` answers each request.
async function startServer(handler) {
  const seen = [];
  const server = createServer((req, res) => {
    seen.push({ method: req.method, url: req.url, headers: req.headers });
    handler(req, res);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, seen, origin: `http://127.0.0.1:${server.address().port}` };
}

describe("main window", { timeout: 90000 }, () => {
  const { home, env } = freshHome("plotloom-window-");
  const sessionFile = join(home, "data", "com.velquar.plotloom", "session.dat");
  let driver;
  let session;
  const servers = [];

  async function openWindow() {
    session = await driver.newSession(binary);
    await waitFor(
      () => session.execute("return document.documentElement.dataset.fixture === 'ready'"),
      { what: "the entry page's script" },
    );
  }

  before(async () => {
    driver = await Driver.start(env);
    await openWindow();
  });

  after(async () => {
    await session?.delete().catch(() => {});
    await driver?.stop();
    for (const { server } of servers) server.close();
    rmSync(home, { recursive: true, force: true });
  });

  test("opens on the entry page with its script and style sheet from the embedded table", async () => {
    assert.equal(await session.url(), `${APP_ORIGIN}/`);
    const page = await session.execute(`return {
      title: document.title,
      root: document.getElementById("root").textContent,
      color: getComputedStyle(document.getElementById("root")).color,
      origin: location.origin,
    }`);
    assert.deepEqual(page, {
      title: "织影工坊",
      root: "启动中…",
      color: "rgb(236, 238, 242)",
      origin: APP_ORIGIN,
    });

    // Each answer's type follows the key that answered; a path that names no asset gets
    // the entry page as "text/html".
    const answers = await session.executeAsync(
      `
      // A frame's document reports the type the scheme answered with.
      const read = (path) => new Promise((resolve) => {
        const frame = document.createElement("iframe");
        frame.onload = () => {
          const doc = frame.contentDocument;
          resolve([doc.contentType, doc.getElementById("root") !== null]);
          frame.remove();
        };
        frame.src = path;
        document.body.append(frame);
      });
      return Promise.all(args.map(read));`,
      "/assets/index%2Dfixture1.css",
      "/assets/index-fixture1.js/",
      "/index",
      "/no/such%20file.js",
      "/assets/index%252Dfixture1.css", // decoded once: "index%2D…", which names no asset
    );
    assert.deepEqual(answers, [
      ["text/css", false],
      ["text/javascript", false],
      ["text/html", true],
      ["text/html", true],
      ["text/html", true],
    ]);

    // A client-side route is answered with the entry page.
    await session.navigate(`${APP_ORIGIN}/gallery/42`);
    assert.equal(await session.execute("return document.documentElement.dataset.fixture"), "ready");
  });

  test("the window opens centred at 1440 × 900 and keeps its minimum size", async () => {
    const rect = await session.request("GET", "/window/rect");
    const screen = await session.execute("return { width: screen.width, height: screen.height }");
    assert.equal(rect.width, 1440);
    assert.equal(rect.height, 900);
    assert.ok(Math.abs(rect.x - (screen.width - 1440) / 2) <= 1, `x ${rect.x}`);
    assert.ok(Math.abs(rect.y - (screen.height - 900) / 2) <= 1, `y ${rect.y}`);

    // Asked to shrink below its minimum, the window stops at 1100 × 700.
    await session.request("POST", "/window/rect", { width: 800, height: 500 });
    await waitFor(
      async () => {
        const { width, height } = await session.request("GET", "/window/rect");
        return width === 1100 && height === 700;
      },
      { what: "the window to stop at 1100 × 700", timeoutMs: 5000 },
    );
    await session.request("POST", "/window/rect", { width: 1440, height: 900 });
  });

  test("the bridge object is frozen and cannot be replaced", async () => {
    const bridge = await session.execute(`
      const descriptor = Object.getOwnPropertyDescriptor(window, "__SHELL_INTERNALS__");
      const original = window.__SHELL_INTERNALS__;
      try { window.__SHELL_INTERNALS__ = { invoke: () => "hijacked" }; } catch {}
      try { original.invoke = () => "hijacked"; } catch {}
      return {
        writable: descriptor.writable,
        configurable: descriptor.configurable,
        frozen: Object.isFrozen(original) && Object.isFrozen(original.fontFamilies),
        same: window.__SHELL_INTERNALS__ === original && original.invoke.length === 3,
        keyVisible: JSON.stringify(Object.keys(original)),
      };`);
    assert.deepEqual(bridge, {
      writable: false,
      configurable: false,
      frozen: true,
      same: true,
      keyVisible: '["invoke","onBeforeQuit","beforeQuit","fontFamilies"]',
    });
  });

  test("page code cannot read the invoke key while a call is sent", async () => {
    const seen = await session.executeAsync(`
      const keys = [];
      Object.prototype.toJSON = function () {
        if (Object.hasOwn(this, "key")) keys.push(this.key);
        return this;
      };
      try {
        const value = await window.__SHELL_INTERNALS__.invoke("load_token", {});
        return { keys, value };
      } finally {
        delete Object.prototype.toJSON;
      }`);
    assert.deepEqual(seen, { keys: [], value: "" });
  });

  test("save_token, load_token and clear_token change session.dat as specified", async () => {
    assert.deepEqual(await session.invoke("load_token"), { ok: true, value: "" });

    const token = "会话令牌-tok_0123456789-abcdefghijklmnopqrstuvwxyz";
    assert.deepEqual(await session.invoke("save_token", { token }), { ok: true, value: null });
    assert.equal(readFileSync(sessionFile, "latin1"), expectedFileText(token));
    assert.equal(statSync(sessionFile).mode & 0o777, 0o600);
    assert.deepEqual(await session.invoke("load_token"), { ok: true, value: token });

    assert.deepEqual(await session.invoke("clear_token"), { ok: true, value: null });
    assert.equal(existsSync(sessionFile), false);
    assert.deepEqual(await session.invoke("clear_token"), { ok: true, value: null });
  });

  test("a restarted window reads the saved token back", async () => {
    const token = "tok_survives_restart";
    assert.deepEqual(await session.invoke("save_token", { token }), { ok: true, value: null });
    await session.delete();
    session = undefined;
    await openWindow();
    assert.deepEqual(await session.invoke("load_token"), { ok: true, value: token });
  });

  test("unknown names, built-in facilities and bad arguments are refused with a string", async () => {
    const before = readFileSync(sessionFile, "latin1");
    const unknown = await session.invoke("drop_everything", { token: "x" });
    assert.equal(unknown.ok, false);
    assert.equal(unknown.type, "string");
    assert.match(unknown.error, /drop_everything/);

    const builtin = await session.invoke("window.set_title", { title: "hijacked" });
    assert.deepEqual(builtin, {
      ok: false,
      error: "command window.set_title not allowed",
      type: "string",
    });

    const missing = await session.invoke("save_token", {});
    assert.equal(missing.ok, false);
    assert.match(missing.error, /save_token.*token/);
    const mistyped = await session.invoke("cache_image", { shotId: 12, dataUrl: "aGk=" });
    assert.match(mistyped.error, /cache_image.*shotId/);

    // Page code cannot post past the bridge object: the channel lives in the bridge's own
    // script world, not in the page's (a message without this run's key is refused by the
    // core, see the shell unit tests).
    const channel = await session.execute(
      "return typeof window.webkit?.messageHandlers?.plotloomBridge",
    );
    assert.equal(channel, "undefined");

    assert.equal(readFileSync(sessionFile, "latin1"), before);
    // The program's cache folder holds the web view's own folders and no shot image.
    const cacheFolder = join(home, "cache", "com.velquar.plotloom");
    const cached = existsSync(cacheFolder) ? readdirSync(cacheFolder) : [];
    assert.deepEqual(
      cached.filter((name) => !["web-cache", "web-page-data"].includes(name)),
      [],
    );
  });

  test("an error trace through the bridge's page script points at that file's lines", async () => {
    // The argument's getter runs inside the bridge's JSON.stringify call, so the stack it
    // throws with passes through the bridge script's own frames.
    const answer = await session.executeAsync(`
      const thrower = { get token() { throw new Error(new Error("x").stack); } };
      try {
        await window.__SHELL_INTERNALS__.invoke("save_token", thrower);
        return "resolved";
      } catch (reason) {
        return String(reason);
      }`);
    const source = readFileSync(
      new URL("../../shell/bridge/page_world.js", import.meta.url),
      "utf8",
    ).split("\n");
    const lineOf = (frame) => {
      const found = answer.match(new RegExp(`^${frame}@[^\\n]*:(\\d+):\\d+$`, "m"));
      assert.ok(found, `no ${frame || "anonymous"} frame in ${answer}`);
      return source[Number(found[1]) - 1];
    };
    assert.match(lineOf("invoke"), /new NativePromise\(/);
    assert.match(lineOf(""), /stringify\(/);
  });

  // A page of another origin can only ever sit in a frame of the app's page: the main frame
  // never leaves the app (next test).
  test("a frame of another origin gets no working bridge", async () => {
    const foreign = await startServer((req, res) => {
      res.writeHead(200, { "content-type": "text/html" });
      res.end("<!doctype html><title>elsewhere</title><p>elsewhere</p>");
    });
    servers.push(foreign);
    const before = readFileSync(sessionFile, "latin1");
    await session.navigate(`${APP_ORIGIN}/`);
    await session.executeAsync(
      `const frame = document.createElement("iframe");
       await new Promise((resolve) => { frame.onload = resolve; frame.src = args[0];
                                        document.body.append(frame); });`,
      `${foreign.origin}/`,
    );
    const frames = await session.execute("return window.frames.length");
    await session.request("POST", "/frame", { id: frames - 1 });
    try {
      assert.equal(await session.execute("return document.title"), "elsewhere");
      assert.equal(await session.execute("return typeof window.__SHELL_INTERNALS__"), "undefined");

      const posted = await session.executeAsync(`
        const channel = window.webkit?.messageHandlers?.plotloomBridge;
        if (!channel) return { reachable: false };
        const reply = JSON.parse(await channel.postMessage(JSON.stringify(
          { key: "00112233445566778899aabbccddeeff", cmd: "save_token", args: { token: "x" } })));
        return { reachable: true, ok: reply.ok };`);
      assert.notEqual(posted.ok, true);
      assert.deepEqual(posted, { reachable: false });
    } finally {
      await session.request("POST", "/frame/parent", {});
    }
    assert.equal(readFileSync(sessionFile, "latin1"), before);
  });

  test("only the top frame gets the bridge, also in a frame of the app's own origin", async () => {
    await session.navigate(`${APP_ORIGIN}/`);
    const inFrame = await session.executeAsync(`
      const frame = document.createElement("iframe");
      await new Promise((resolve) => { frame.onload = resolve; frame.src = "/index.html";
                                       document.body.append(frame); });
      const win = frame.contentWindow;
      return { fixture: win.document.documentElement.dataset.fixture,
               bridge: typeof win.__SHELL_INTERNALS__,
               channel: typeof win.webkit?.messageHandlers?.plotloomBridge };`);
    assert.deepEqual(inFrame, { fixture: "ready", bridge: "undefined", channel: "undefined" });
    assert.equal(await session.execute("return typeof window.__SHELL_INTERNALS__"), "object");
  });

  test("page script cannot take the main frame away from the app", async () => {
    const foreign = await startServer((req, res) => {
      res.writeHead(200, { "content-type": "text/html" });
      res.end("<!doctype html><title>elsewhere</title><p>elsewhere</p>");
    });
    servers.push(foreign);
    const targets = {
      "a loopback web page": `${foreign.origin}/landing`,
      "a blob: page": "blob",
      "a data: page": "data:text/html,<title>elsewhere</title>",
    };
    const seen = {};
    const expected = {};
    for (const [what, target] of Object.entries(targets)) {
      await session.navigate(`${APP_ORIGIN}/`);
      // The marker lives as long as this document; the flag says the navigation began.
      await session.execute(
        `window.__stay = "app";
         addEventListener("beforeunload", () => { window.__leaving = true; });
         const target = arguments[0] === "blob"
           ? URL.createObjectURL(new Blob(["<title>elsewhere</title>"], { type: "text/html" }))
           : arguments[0];
         setTimeout(() => { location.href = target; }, 0);`,
        target,
      );
      // Either the navigation began here, or the document is already gone.
      await waitFor(
        () => session.execute('return window.__leaving === true || window.__stay !== "app"'),
        { what: `the navigation to ${what} to start` },
      );
      // The driver answers once the main frame has no navigation pending.
      const url = await session.url();
      const page = await session.execute(
        "return { stay: window.__stay, title: document.title, bridge: typeof window.__SHELL_INTERNALS__ }",
      );
      seen[what] = { url, ...page };
      expected[what] = { url: `${APP_ORIGIN}/`, stay: "app", title: "织影工坊", bridge: "object" };
    }
    assert.deepEqual(seen, expected);
    assert.ok(
      foreign.seen.some((r) => r.url === "/landing"),
      "the web page was asked for",
    );
  });

  test("a web link the user clicks does not open inside the window", async () => {
    const foreign = await startServer((req, res) => {
      res.writeHead(200, { "content-type": "text/html" });
      res.end("<!doctype html><title>elsewhere</title>");
    });
    servers.push(foreign);
    await session.navigate(`${APP_ORIGIN}/`);
    for (const target of ["_self", "_blank"]) {
      const link = await session.execute(
        `window.__stay = "app";
         const a = document.createElement("a");
         a.href = arguments[0]; a.target = arguments[1]; a.textContent = "link " + arguments[1];
         a.style = "position:fixed;left:300px;top:300px;font-size:40px";
         document.body.append(a);
         return a;`,
        `${foreign.origin}/clicked`,
        target,
      );
      const elementId = Object.values(link)[0];
      await session.request("POST", `/element/${elementId}/click`, {});
      assert.equal(await session.url(), `${APP_ORIGIN}/`, target);
      assert.equal(await session.execute("return window.__stay"), "app", target);
      const handles = await session.request("GET", "/window/handles");
      assert.equal(handles.length, 1, target);
    }
    // Handed to the system browser: the window itself never asked for the page.
    assert.equal(foreign.seen.length, 0);
  });

  test("the page reaches a service of another origin with preflighted requests", async () => {
    const service = await startServer((req, res) => {
      const cors = {
        "access-control-allow-origin": req.headers.origin ?? "*",
        "access-control-allow-headers": "authorization, content-type",
        "access-control-allow-methods": "GET, POST, OPTIONS",
      };
      if (req.method === "OPTIONS") {
        res.writeHead(204, cors);
        res.end();
        return;
      }
      res.writeHead(200, { ...cors, "content-type": "application/json" });
      res.end(JSON.stringify({ ok: true, balance_yuan: 12.5 }));
    });
    servers.push(service);
    await session.navigate(`${APP_ORIGIN}/`);
    const answer = await session.executeAsync(
      `const response = await fetch(args[0] + "/api/platform/balance", {
         method: "POST",
         headers: { "content-type": "application/json", authorization: "Bearer tok" },
         body: "{}",
       });
       return response.json();`,
      service.origin,
    );
    assert.deepEqual(answer, { ok: true, balance_yuan: 12.5 });
    const preflight = service.seen.find((r) => r.method === "OPTIONS");
    const post = service.seen.find((r) => r.method === "POST");
    assert.ok(preflight, "the request was preflighted");
    assert.equal(post.headers.origin, APP_ORIGIN);
    assert.equal(post.headers.authorization, "Bearer tok");
  });
});

test("a start-up failure prints the fixed message and exits with 101", () => {
  // Without a display the window system cannot start.
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const run = spawnSync(binary, [], { env, encoding: "utf8", timeout: 30000 });
  assert.equal(run.status, 101, run.stderr);
  assert.match(run.stderr, /^启动织影工坊失败: \S.*\n$/);
});
