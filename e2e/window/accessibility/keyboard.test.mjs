// The workspace with the keyboard alone in the real window: real key presses (XTest, as a
// keyboard makes them) into the WebKitGTK view, over a large drama (many episodes of many
// shots, so that the episode tree scrolls) with characters. Each step is done with keys only;
// a step that fails is done with the mouse instead so that the walk reaches the steps after
// it, and the test then fails listing every failed step (e2e/artifacts/accessibility/
// window-keyboard.json counts the steps reached). Run by scripts/test-look.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { pressKeys } from "../leaving.mjs";
import { PAGE_HELPERS } from "../look/screens.mjs";
import { startService } from "../service.mjs";
import { Driver, freshHome, waitFor } from "../webdriver.mjs";

const binary = process.env.PLOTLOOM_BINARY;
const servicePort = process.env.LOOK_SERVICE_PORT;
assert.ok(binary && servicePort, "run through scripts/test-look");

const here = dirname(fileURLToPath(import.meta.url));
const reports = join(here, "..", "..", "artifacts", "accessibility");
const EMAIL = "keyboard-window@example.com";
const EPISODES = 40;
const SHOTS = 60;
// An episode far down the tree, reached by arrow keys; the open one's shots above it are taller
// than the window, so folding them would carry the row out of sight.
const FAR_EPISODE = 24;
const FAR_ROW = `document.querySelectorAll('.ep-row')[${FAR_EPISODE - 1}]`;

// The page keeps a count of focus moves, so that a key press is awaited by what it does.
const FOCUS_COUNT = `
  if (!window.__focusMoves) {
    window.__focusMoves = { count: 0 };
    document.addEventListener("focusin", () => window.__focusMoves.count++, true);
  }
  return window.__focusMoves.count;`;

describe("the workspace with the keyboard alone, in the real window", { timeout: 600000 }, () => {
  const { home, env } = freshHome("plotloom-keys-");
  let service;
  let driver;
  let session;
  const results = [];

  const act = (body, ...args) => session.execute(PAGE_HELPERS + body, ...args);
  const until = (condition, what, timeoutMs = 10000) =>
    waitFor(() => act(condition), { what, timeoutMs, intervalMs: 50 });
  /** Whether focus is on `target`, a page expression naming one element. */
  const focusedOn = (target) => act(`return document.activeElement === (${target})`);
  const focusedText = () =>
    act(`const el = document.activeElement;
         return el ? el.tagName + "." + [...el.classList].join(".") + " " +
           (el.getAttribute("aria-label") ?? el.textContent).trim().slice(0, 24) : "(none)";`);

  /** Presses `keys` as a chord and waits until focus has moved. */
  async function moveFocus(...keys) {
    const before = await act(FOCUS_COUNT);
    pressKeys(...keys);
    await until(`return window.__focusMoves.count > ${before}`, `focus to move (${keys})`, 5000);
  }

  /** Tab (Shift+Tab when `backwards`) until focus is in `selector`'s elements. */
  async function tabTo(selector, { backwards = false, limit = 80 } = {}) {
    for (let presses = 0; presses < limit; presses++) {
      if (await act("return !!document.activeElement?.matches(arguments[0])", selector)) return;
      await moveFocus(...(backwards ? ["Shift_L", "Tab"] : ["Tab"]));
    }
    throw new Error(`Tab never reached ${selector}; focus is on ${await focusedText()}`);
  }

  /** `key` until focus is on `target` (a page expression), from the list's first item. */
  async function arrowTo(target, key, limit = 60) {
    if (!(await focusedOn(target))) await moveFocus("Home").catch(() => {});
    for (let presses = 0; presses < limit; presses++) {
      if (await focusedOn(target)) return;
      await moveFocus(key);
    }
    throw new Error(`${key} never reached ${target}; focus is on ${await focusedText()}`);
  }

  async function step(name, keys, mouse) {
    try {
      await keys();
      results.push({ step: name, ok: true });
    } catch (error) {
      const failed = { step: name, ok: false, error: String(error).split("\n")[0] };
      results.push(failed);
      // The mouse's way, for the steps after this one; where it fails too, that is said.
      await mouse?.().catch((also) => (failed.mouse = String(also).split("\n")[0]));
    }
    await mkdir(reports, { recursive: true });
    await writeFile(
      join(reports, "window-keyboard.json"),
      JSON.stringify(
        { reachable: results.filter((r) => r.ok).length, steps: results.length, results },
        null,
        2,
      ) + "\n",
    );
  }

  const tab = (label) => `byText('.wh .tab', ${JSON.stringify(label)})`;
  const openView = (label) =>
    step(
      `view: ${label}`,
      async () => {
        await tabTo(".wh .tab", { backwards: true });
        await arrowTo(tab(label), "Right", 8);
        pressKeys("Return");
        await until(`return ${tab(label)}.classList.contains('on')`, `the ${label} view`);
      },
      () => act(`return click(${tab(label)})`),
    );

  before(async () => {
    service = await startService(servicePort);
    const { token } = await service.call("POST", "/__dev/accounts", {
      email: EMAIL,
      password: "keyboard-secret",
      display_name: "键盘",
    });
    const seeded = await service.call("POST", "/__dev/seed-drama", {
      email: EMAIL,
      episodes: EPISODES,
      shotsPerEpisode: SHOTS,
    });
    assert.ok(seeded.id, seeded.error);
    const cast = await service.call("POST", `/api/dramas/${seeded.id}/characters`, {}, token);
    assert.ok(cast.ok && cast.characters.length > 1, cast.error);
    driver = await Driver.start(env);
    session = await driver.newSession(binary);
    await waitFor(() => session.execute("return !!window.__SHELL_INTERNALS__"), {
      what: "the bridge",
    });
    const saved = await session.invoke("save_token", { token });
    assert.equal(saved.ok, true, saved.error);
    await session.navigate("app://localhost/");
    await until("return !!$('.dcard:not(.new)')", "the drama's card", 30000);
    await act("return click($('.dcard:not(.new)'))");
    await until("return !!$('.wb-root .bible-doc .bd-h1')", "the workspace", 30000);
  });

  after(async () => {
    await session?.delete().catch(() => {});
    await driver?.stop();
    service?.child.kill();
    rmSync(home, { recursive: true, force: true });
  });

  test("every step of the workspace walk is done with keys alone", async () => {
    await openView("人物");
    await step(
      "people: the second card, from the keyboard",
      async () => {
        await tabTo(".ppl .pc");
        await arrowTo("$('.ppl .pc:nth-child(2)')", "Right");
        pressKeys("Return");
        await until("return !!$('.ppl .pc:nth-child(2).sel')", "the second card selected");
      },
      () => act("return click($('.ppl .pc:nth-child(2)'))"),
    );

    await openView("分镜板");
    await step("board: Down goes to the card below, in the next row", async () => {
      await tabTo(".board .card");
      await arrowTo("$('.board .card')", "Left");
      const columns = await act(`
          const tops = [...document.querySelectorAll('.board .card')]
            .map((el) => Math.round(el.getBoundingClientRect().top));
          return tops.filter((top) => top === tops[0]).length;`);
      assert.ok(columns > 1 && columns < SHOTS, `a grid of several cards a row: ${columns}`);
      await moveFocus("Down");
      assert.ok(
        await focusedOn(`$('.board .card:nth-child(${columns + 1})')`),
        `Down from the first card reaches card ${columns + 1}: ${await focusedText()}`,
      );
      await moveFocus("Up");
      assert.ok(await focusedOn("$('.board .card')"), "Up goes back a row");
    });

    await step(
      `episode: Enter on EP${FAR_EPISODE}, far down the tree, keeps it in view`,
      async () => {
        await tabTo(".ep-row", { backwards: true });
        await arrowTo(FAR_ROW, "Down");
        pressKeys("Return");
        await until(`return ${FAR_ROW}.classList.contains('open')`, `EP${FAR_EPISODE} open`);
        await until(
          `const row = document.activeElement;
           if (row !== ${FAR_ROW}) return false;
           const r = row.getBoundingClientRect();
           const pane = $('.nav').getBoundingClientRect();
           return r.top >= pane.top && r.bottom <= pane.bottom;`,
          `the focused EP${FAR_EPISODE} row inside the tree pane`,
        );
      },
      () => act(`return click(${FAR_ROW})`),
    );

    await openView("剧本");
    await step(
      "script: 编辑原文 puts the caret in the editor, at the end",
      async () => {
        await until("return !!byText('.script-bar .tbtn', '编辑原文')", "the screenplay", 30000);
        await tabTo(".script-bar .tbtn");
        assert.ok(await focusedOn("byText('.script-bar .tbtn', '编辑原文')"), "the toggle first");
        pressKeys("Return");
        await until(
          "return document.activeElement === $('.script-editor')",
          "focus in the editor",
          5000,
        );
        const before = await act("return $('.script-editor').value");
        pressKeys("x");
        await until(
          `return $('.script-editor').value === ${JSON.stringify(before + "x")}`,
          "the key typed at the end",
          5000,
        );
        pressKeys("BackSpace");
        await until(
          `return $('.script-editor').value === ${JSON.stringify(before)}`,
          "the key taken back",
          5000,
        );
      },
      () => act("return click(byText('.script-bar .tbtn', '编辑原文'))"),
    );

    await openView("世界观");
    await step("world: the document's end scrolls out from under the open dock", async () => {
      await tabTo(".dock .dh");
      pressKeys("Return");
      await until(
        "return !!$('.dock.open') && Math.round($('.dock').getBoundingClientRect().height) === 220",
        "the open dock",
      );
      await tabTo(".wbody", { backwards: true });
      pressKeys("End");
      await until(
        `const blocks = document.querySelectorAll('.bible-doc > *');
           const last = blocks[blocks.length - 1];
           return last.getBoundingClientRect().bottom <= $('.dock').getBoundingClientRect().top + 0.5;`,
        "the document's last block above the dock",
      );
    });

    assert.deepEqual(
      results.filter((r) => !r.ok),
      [],
    );
  });

  test("a click on an episode below the open one leaves the row under the pointer", async () => {
    // The open episode's shots fold away above the clicked row as its own unfold.
    const opened = await act(`
      const rows = [...document.querySelectorAll('.ep-row')];
      const open = rows.findIndex((row) => row.classList.contains('open'));
      const target = rows[open + 2];
      target.scrollIntoView({ block: 'center' });
      target.dataset.clicked = '1';
      return open >= 0 && !!$('.shot-tree .shot-row');`);
    assert.ok(opened, "an open episode with its shots");
    const before = await act("return $('[data-clicked]').getBoundingClientRect().top");
    await session.click("[data-clicked]");
    await until(
      "return $('[data-clicked]').classList.contains('open')",
      "the clicked episode open",
    );
    const after = await act("return $('[data-clicked]').getBoundingClientRect().top");
    assert.ok(Math.abs(after - before) < 1, `the row moved from ${before} to ${after}`);
  });
});
