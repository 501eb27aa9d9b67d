// Driving a window through WebKitWebDriver for the responsiveness figures: the caret's CPU
// cost and click-to-visible, both measured the same way on every side.
import { Driver, Session, waitFor } from "../../e2e/window/webdriver.mjs";
import { ticksBetween, ticksOf, treeOf } from "./procs.mjs";
import { spawn } from "node:child_process";
import { PIXEL_CHANGE, SCREEN, WINDOW, sleep } from "./env.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

export async function openWindow(env, binary, args) {
  const driver = await Driver.start(env);
  const value = await driver.request("POST", "/session", {
    capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args } } },
  });
  return { driver, session: new Session(driver, value.sessionId) };
}

export async function closeWindow({ driver, session }) {
  await session.delete().catch(() => {});
  await driver.stop();
}

export async function find(session, css) {
  const value = await session.request("POST", "/element", { using: "css selector", value: css });
  return value[ELEMENT];
}

export async function click(session, css) {
  await session.request("POST", `/element/${await find(session, css)}/click`, {});
}

export async function type(session, css, text) {
  await session.request("POST", `/element/${await find(session, css)}/value`, { text });
}

/** Signs in from the sign-in screen and waits until the gallery shows `then`. */
export async function signIn(session, account, then = ".dcard:not(.new)") {
  await type(session, ".lg-fld input", account.email);
  await type(session, ".lg-fld input[type=password]", account.password);
  await click(session, ".lg-btn");
  await shows(session, then);
}

export function shows(session, css) {
  return waitFor(
    () =>
      session.execute(
        `const el = document.querySelector(arguments[0]);
         if (!el) return false;
         const r = el.getBoundingClientRect();
         return r.width > 0 && r.height > 0;`,
        css,
      ),
    { what: css, timeoutMs: 60000 },
  );
}

// CPU ticks (1/100 s) of the window's whole process tree over `seconds`, with the page's
// focus where the caller left it. The driver itself is left out.
export async function caretTicks({ driver }, seconds = 10) {
  const pids = () => treeOf(driver.child.pid).filter((p) => p !== driver.child.pid);
  await sleep(1000); // let what the focus change started settle
  const before = ticksOf(pids());
  await sleep(seconds * 1000);
  return ticksBetween(before, ticksOf(pids()));
}

// Frames the page draws per second, counted by animation-frame callbacks over `seconds`. Read
// after a CPU reading, not during it: the counting itself asks for a frame each time.
export function framesPerSecond(session, seconds = 2) {
  return session.executeAsync(
    `return await new Promise((resolve) => {
       let frames = 0;
       const start = performance.now();
       const count = () => {
         frames += 1;
         const ms = performance.now() - start;
         if (ms < ${seconds * 1000}) requestAnimationFrame(count);
         else resolve((frames * 1000) / ms);
       };
       requestAnimationFrame(count);
     });`,
  );
}

// Focuses the element (placing the caret at its end) and checks the page sees the focus.
export async function focus(session, css) {
  const focused = await session.execute(
    `const el = document.querySelector(arguments[0]);
     el.focus();
     try {
       el.setSelectionRange(el.value.length, el.value.length);
       el.scrollTop = el.scrollHeight; // the caret at the end, in view
     } catch {
       // an e-mail field has no selection; its caret is already at the end
     }
     return document.activeElement === el && document.hasFocus();`,
    css,
  );
  if (!focused) throw new Error(`${css} did not take the focus`);
}

// Click-to-visible, read off the screen: pixel_change snapshots a region of the window and
// polls it from right before the WebDriver click is sent until its pixels change; the figure
// runs from the click reaching the page (a capture-phase listener notes the wall-clock time)
// to that change, so the driver's own work is left out. `region` is a page function
// answering {x, y, w, h} in viewport pixels.
// (Animation frames are no clock here: on a virtual display WebKit runs them only when
// something else draws.)
export const CENTRE =
  "() => ({ x: innerWidth / 2 - 200, y: innerHeight / 2 - 150, w: 400, h: 300 })";
export const PALETTE_AREA =
  "() => ({ x: innerWidth / 2 - 200, y: innerHeight * 0.14, w: 400, h: 150 })";
export const rectOf = (css) =>
  `() => { const b = document.querySelector(${JSON.stringify(css)}).getBoundingClientRect();
     return { x: b.x, y: b.y, w: b.width, h: b.height }; }`;

// Moves the pointer onto the element, so its hover look is drawn before a probe starts.
async function hover(session, css) {
  const origin = { [ELEMENT]: await find(session, css) };
  await session.request("POST", "/actions", {
    actions: [
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [{ type: "pointerMove", duration: 0, origin, x: 0, y: 0 }],
      },
    ],
  });
}

// Waits until a screen region has kept its pixels for `quietMs` (a smooth scroll, a hover
// transition, the fade of what was just closed).
async function settle(x, y, w, h, quietMs = 300) {
  for (let i = 0; i < 50; i++) {
    const still = await new Promise((resolve) => {
      const probe = spawn(
        PIXEL_CHANGE,
        [x, y, w, h, quietMs].map((n) => String(Math.round(n))),
        {
          stdio: ["pipe", "ignore", "inherit"],
        },
      );
      probe.stdin.end("go\n");
      probe.once("close", (code) => resolve(code === 1)); // 1: no change before the timeout
    });
    if (still) return;
  }
  throw new Error("the screen never settled");
}

// With `colour` (RRGGBB), the change counted is the region turning mostly that colour.
export async function clickToVisible(session, clickCss, region, colour = null) {
  // The pointer is on the element and the screen still before the clock starts: a hover look
  // or a scroll still running would otherwise count as the click's change.
  await hover(session, clickCss);
  const r = await session.execute(
    `window.__benchClickAt = null;
     document.addEventListener("click", () => {
       window.__benchClickAt = Date.now(); // the wall clock the probe stamps with
     }, { capture: true, once: true });
     const r = (${region})();
     return { x: r.x, y: r.y, w: r.w, h: r.h, iw: innerWidth, ih: innerHeight };`,
  );
  // The window is centred on the screen; anything above or beside the view (a menu bar)
  // takes the difference between the window's size and the view's.
  const left = (SCREEN.width - WINDOW.width) / 2 + (WINDOW.width - r.iw);
  const top = (SCREEN.height - WINDOW.height) / 2 + (WINDOW.height - r.ih);
  // Kept inside the view: X refuses to read pixels outside the screen.
  const x = Math.max(0, r.x);
  const y = Math.max(0, r.y);
  const w = Math.min(r.x + r.w, r.iw) - x;
  const h = Math.min(r.y + r.h, r.ih) - y;
  if (w < 4 || h < 4) throw new Error(`nothing of the region for ${clickCss} is in view`);
  await settle(left + x, top + y, w, h);
  const probe = spawn(
    PIXEL_CHANGE,
    [
      ...[left + x, top + y, w, h, 30000].map((n) => String(Math.round(n))),
      ...(colour ? [colour] : []),
    ],
    { stdio: ["pipe", "pipe", "inherit"] },
  );
  let out = "";
  probe.stdout.on("data", (chunk) => (out += chunk));
  const closed = new Promise((resolve) => probe.once("close", resolve));
  await waitFor(() => out.includes("ready"), { what: "pixel_change", intervalMs: 5 });
  probe.stdin.write("go\n");
  await click(session, clickCss);
  const code = await closed;
  const changedAt = Number(out.split("\n")[1]?.split(" ")[1]);
  const clickedAt = await session.execute("return window.__benchClickAt");
  if (code !== 0 || !Number.isFinite(changedAt) || !clickedAt) {
    throw new Error(`no change on screen after clicking ${clickCss} (${code}: ${out.trim()})`);
  }
  return changedAt - clickedAt;
}

// Clicks an element found by its text (for getting somewhere, not for measuring).
export function clickText(session, css, text) {
  return session.execute(
    `const el = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1]));
     if (!el) return false;
     el.click();
     return true;`,
    css,
    text,
  );
}

export function pressEscape(session, css) {
  return session.execute(
    `const el = document.querySelector(arguments[0]) || document.activeElement || document.body;
     el.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));`,
    css,
  );
}

// Clicks what `click` answers (a function body over `document`) and answers the milliseconds,
// on the page's clock, until `until` (another) holds, checked on every DOM change: no driver
// round trip is counted.
export function timeUntilInWindow(session, click, until) {
  return session.executeAsync(
    `return await new Promise((resolve) => {
       const holds = () => { ${until} };
       const start = performance.now();
       window.__timedFrom = start;
       const observer = new MutationObserver(() => {
         if (!holds()) return;
         observer.disconnect();
         resolve(performance.now() - start);
       });
       observer.observe(document.body, { subtree: true, childList: true, attributes: true });
       (() => { ${click} })().click();
     });`,
  );
}
