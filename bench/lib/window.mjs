// Driving a window through WebKitWebDriver for the responsiveness figures: the caret's CPU
// cost and click-to-visible, both measured the same way on every side.
import { Driver, Session, waitFor } from "../../e2e/window/webdriver.mjs";
import { ticksBetween, ticksOf, treeOf } from "./procs.mjs";
import { sleep } from "./env.mjs";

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

// Focuses the element (placing the caret at its end) and checks the page sees the focus.
export async function focus(session, css) {
  const focused = await session.execute(
    `const el = document.querySelector(arguments[0]);
     el.focus();
     try {
       el.setSelectionRange(el.value.length, el.value.length);
     } catch {
       // an e-mail field has no selection; its caret is already at the end
     }
     return document.activeElement === el && document.hasFocus();`,
    css,
  );
  if (!focused) throw new Error(`${css} did not take the focus`);
}

// Click-to-visible: a capture-phase click listener notes the time, then each animation frame
// checks whether `visibleCss` is laid out with a size; the figure is the time of the frame
// after the first one that shows it, so that frame's painting counts too. The click itself
// is a real WebDriver click on `clickCss`.
export async function clickToVisible(session, clickCss, visibleCss) {
  await session.execute(
    `window.__benchClick = null;
     const target = arguments[0];
     document.addEventListener("click", () => {
       const start = performance.now();
       const seen = () => {
         const el = document.querySelector(target);
         const r = el && el.getBoundingClientRect();
         return Boolean(r && r.width > 0 && r.height > 0);
       };
       const frame = () => {
         if (!seen()) return requestAnimationFrame(frame);
         requestAnimationFrame(() => (window.__benchClick = performance.now() - start));
       };
       requestAnimationFrame(frame);
     }, { capture: true, once: true });`,
    visibleCss,
  );
  await click(session, clickCss);
  return waitFor(() => session.execute("return window.__benchClick"), {
    what: `${visibleCss} after a click on ${clickCss}`,
    timeoutMs: 60000,
    intervalMs: 20,
  });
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
