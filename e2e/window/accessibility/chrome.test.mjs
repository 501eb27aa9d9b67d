// The window's native chrome speaks Chinese whatever the locale: the menu bar's six menus and
// their items, the About dialog, and the page's right-click menu, which offers editing where
// the text is and nothing of a browser's. Read over AT-SPI (atspi-chrome.py) as a screen
// reader reads them, under a non-Chinese locale. Run by scripts/test-look.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";
import { pressKeys } from "../leaving.mjs";
import { PAGE_HELPERS } from "../look/screens.mjs";
import { freshHome, waitFor } from "../webdriver.mjs";
import { readingWhen, windowOnItsOwnBus } from "./session-bus.mjs";

const binary = process.env.PLOTLOOM_BINARY;
const servicePort = process.env.LOOK_SERVICE_PORT;
assert.ok(binary && servicePort, "run through scripts/test-look");

const here = dirname(fileURLToPath(import.meta.url));
const PYTHON = "/usr/bin/python3";
const READER = join(here, "atspi-chrome.py");
const SCREEN = join(here, "..", "screen.py");
const run = promisify(execFile);

/** The items of the menus that show, in order (GTK puts each open menu in a window of its own). */
const menuItems = (windows) =>
  windows.flatMap((w) => w.nodes.filter((n) => n.role === "menu item").map((n) => n.name));
const openMenus = (windows) => windows.filter((w) => w.nodes.some((n) => n.role === "menu item"));

describe("native chrome in Chinese under a non-Chinese locale", { timeout: 300000 }, () => {
  const { home, env } = freshHome("plotloom-chrome-");
  let window;
  let bus;
  let driver;
  let session;

  const act = (body, ...args) => session.execute(PAGE_HELPERS + body, ...args);
  /** The chrome once `ready` holds for it. */
  const chromeWhen = (ready, what) => readingWhen(bus.env, READER, ready, what);
  const noMenuOpen = () => chromeWhen((w) => openMenus(w).length === 0, "no menu open");

  // A right click as a hand makes it (XTest), in the middle of the element.
  async function rightClick(css) {
    const [x, y, pageHeight] = await act(
      `const r = $(arguments[0]).getBoundingClientRect();
       return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2), innerHeight];`,
      css,
    );
    const pid = driver.windowPid();
    const args = [SCREEN, "click", pid, x, y, 3, pageHeight].map(String);
    await run(PYTHON, args, { env: bus.env });
  }

  before(async () => {
    const locale = { ...env, LANG: "C.UTF-8", LANGUAGE: "en" };
    window = await windowOnItsOwnBus({ env: locale, binary, servicePort });
    ({ bus, driver, session } = window);
    await waitFor(() => act("return !!$('.lg-fld input[type=email]')"), {
      what: "the sign-in screen",
      timeoutMs: 45000,
    });
  });

  after(async () => {
    await window?.stop();
    rmSync(home, { recursive: true, force: true });
  });

  test("each menu of the menu bar opens with its items, in Chinese", async () => {
    const menus = [
      ["织影工坊", ["关于织影工坊", "退出织影工坊"]],
      ["文件", ["关闭窗口"]],
      ["编辑", ["撤销", "重做", "剪切", "复制", "粘贴", "全选"]],
      ["视图", ["切换全屏"]],
      ["窗口", ["最小化", "最大化", "关闭窗口"]],
      ["帮助", ["关于织影工坊"]],
    ];
    pressKeys("F10");
    try {
      for (const [index, [name, items]] of menus.entries()) {
        if (index > 0) pressKeys("Right");
        const windows = await chromeWhen(
          (w) => JSON.stringify(menuItems(w)) === JSON.stringify(items),
          `the ${name} menu's items`,
        );
        assert.equal(openMenus(windows).length, 1, `only the ${name} menu is open`);
      }
    } finally {
      pressKeys("Escape");
    }
    await noMenuOpen();
  });

  test("the About dialog: its title and its button in Chinese", async () => {
    pressKeys("F10");
    await chromeWhen((w) => menuItems(w)[0] === "关于织影工坊", "the first menu");
    pressKeys("Down"); // the menu opens with nothing selected: Down selects its first item
    pressKeys("Return");
    const windows = await chromeWhen((w) => w.some((x) => x.role === "dialog"), "the About dialog");
    const [dialog] = windows.filter((x) => x.role === "dialog");
    try {
      assert.equal(dialog.name, "关于织影工坊");
      const buttons = dialog.nodes
        .filter((n) => n.role === "push button" || n.role === "toggle button")
        .map((n) => n.name);
      assert.deepEqual(buttons, ["关闭"]);
      assert.ok(
        dialog.nodes.some((n) => n.name.includes("0.1.0")),
        "the version is shown",
      );
    } finally {
      pressKeys("Escape");
    }
    await chromeWhen((w) => !w.some((x) => x.role === "dialog"), "the dialog to close");
  });

  // Each case right-clicks a place of the sign-in screen, set up by `prepare`.
  const places = [
    {
      name: "in a text field",
      css: ".lg-fld input[type=email]",
      prepare: "type($('.lg-fld input[type=email]'), 'menu@example.com'); return true;",
      items: ["剪切", "复制", "粘贴", "全选"],
    },
    {
      name: "on selected text",
      css: ".lg-slogan",
      prepare: `document.activeElement?.blur(); getSelection().selectAllChildren($(".lg-slogan")); return true;`,
      items: ["复制"],
    },
  ];
  for (const place of places) {
    test(`the right-click menu ${place.name} offers only ${place.items.join("、")}`, async () => {
      await act(place.prepare);
      await rightClick(place.css);
      try {
        const windows = await chromeWhen((w) => openMenus(w).length > 0, "the right-click menu");
        assert.deepEqual(menuItems(windows), place.items);
      } finally {
        pressKeys("Escape");
      }
      await noMenuOpen();
    });
  }

  test("a right click on plain text with nothing selected opens no menu", async () => {
    await act(`getSelection().removeAllRanges();
      window.__rightClicks = 0;
      addEventListener("contextmenu", () => window.__rightClicks++, { once: true });
      return true;`);
    await rightClick(".lg-slogan");
    await waitFor(() => act("return window.__rightClicks === 1"), { what: "the page's event" });
    // Had a menu opened, it would be the only thing a field's right click finds beside its own.
    await rightClick(".lg-fld input[type=email]");
    try {
      const windows = await chromeWhen((w) => openMenus(w).length > 0, "the field's menu");
      assert.deepEqual(menuItems(windows), ["剪切", "复制", "粘贴", "全选"]);
    } finally {
      pressKeys("Escape");
    }
    await noMenuOpen();
  });
});
