// A person with a keyboard and no mouse: signs in, opens the settings, makes a drama, goes
// through every view, an episode, a shot, the cards, the task dock, the palette and each
// dialog, back to the gallery and out. Each step uses only keys; dialogs must take focus,
// keep it over Tab and Shift+Tab, close on Escape and hand focus back to their opener.
//
// A step that fails is done with the mouse instead so that the walk reaches the steps after
// it; the test then fails listing every failed step (e2e/artifacts/accessibility/keyboard.json).
import { expect, test } from "../fixtures";
import type { Locator, Page } from "@playwright/test";
import {
  arrowTo,
  expectFocused,
  expectFocusWithin,
  expectTrapped,
  tabTo,
  writeReport,
} from "./accessibility-tools";

const SHORT = { timeout: 5_000 };
const WORK = { timeout: 45_000 };

interface StepResult {
  step: string;
  ok: boolean;
  error?: string;
}

test("the whole way with the keyboard alone", async ({ page, service }) => {
  test.setTimeout(420_000);
  const results: StepResult[] = [];
  const report = () =>
    writeReport("keyboard", {
      reachable: results.filter((r) => r.ok).length,
      steps: results.length,
      results,
    });
  async function step(name: string, keys: () => Promise<void>, mouse?: () => Promise<void>) {
    try {
      await keys();
      results.push({ step: name, ok: true });
    } catch (error) {
      results.push({ step: name, ok: false, error: String(error).split("\n")[0] });
      await mouse?.();
    }
    await report();
  }
  const enter = () => page.keyboard.press("Enter");
  const account = await service.createAccount({ displayName: "键盘手" });

  // Sign-in.
  await page.goto("/");
  const signInTab = page.locator(".lg-tabs button", { hasText: "登录" });
  const registerTab = page.locator(".lg-tabs button", { hasText: "注册" });
  await step(
    "sign-in: the 注册 tab",
    async () => {
      await tabTo(page, registerTab);
      await enter();
      await expect(page.locator(".lg-gift")).toBeVisible(SHORT);
    },
    () => registerTab.click(),
  );
  await step(
    "sign-in: back to the 登录 tab",
    async () => {
      await tabTo(page, signInTab, 40, true);
      await enter();
      await expect(page.locator(".lg-gift")).toHaveCount(0, SHORT);
    },
    () => signInTab.click(),
  );
  const emailField = page.locator(".lg-fld input[type=email]");
  const passwordField = page.locator(".lg-fld input[type=password]");
  await step(
    "sign-in: the e-mail field",
    async () => {
      await tabTo(page, emailField);
      await page.keyboard.type(account.email);
      await expect(emailField).toHaveValue(account.email);
    },
    () => emailField.fill(account.email),
  );
  await step(
    "sign-in: the password field, Enter signs in",
    async () => {
      await tabTo(page, passwordField);
      await page.keyboard.type(account.password);
      await enter();
      await expect(page.locator(".projects-page .dcard.new")).toBeVisible(SHORT);
    },
    async () => {
      await passwordField.fill(account.password);
      await page.locator(".lg-btn").click();
    },
  );
  await expect(page.locator(".projects-page .dcard.new")).toBeVisible();

  // The settings dialog.
  const settingsButton = page.locator(".top .av").first();
  await dialogSteps(page, step, {
    name: "settings",
    opener: settingsButton,
    panel: ".modal",
    ready: page.locator(".modal select").nth(3),
  });

  // The new-drama dialog: once cancelled with Escape, then filled and sent.
  const newCard = page.locator(".dcard.new");
  await dialogSteps(page, step, {
    name: "new drama",
    opener: newCard,
    panel: ".modal",
    ready: page.locator(".modal .ta"),
    reach: (target) => arrowTo(page, page.locator(".dcard"), target),
  });
  await step(
    "new drama: filled and sent",
    async () => {
      await arrowTo(page, page.locator(".dcard"), newCard);
      await enter();
      await expectFocusWithin(page, ".modal");
      await tabTo(page, page.locator(".modal input[placeholder='如:重生之复仇千金']"));
      await page.keyboard.type("雾港来信");
      await tabTo(page, page.locator(".modal .ta"));
      await page.keyboard.type("失忆的邮差在雾港小镇送出一封没有收件人的信,牵出旧案。");
      await tabTo(page, page.locator(".modal input[placeholder='如 24']"));
      await page.keyboard.type("2");
      await tabTo(page, page.locator(".modal .btn-pri"));
      await enter();
      await expect(page.locator(".wb-root .wh")).toBeVisible(WORK);
    },
    async () => {
      if (!(await page.locator(".modal").count())) await newCard.click();
      await page.locator(".modal input[placeholder='如:重生之复仇千金']").fill("雾港来信");
      await page.locator(".modal .ta").fill("失忆的邮差在雾港小镇送出一封没有收件人的信。");
      await page.locator(".modal input[placeholder='如 24']").fill("2");
      await page.locator(".modal .btn-pri").click();
    },
  );
  await expect(page.locator(".wb-root .bible-doc .bd-h1").first()).toBeVisible(WORK);

  // Every view, through the tabs.
  const viewTab = (label: string) => page.locator(".wh .tab", { hasText: label });
  const openView = (label: string) =>
    step(
      `view: ${label}`,
      async () => {
        await arrowTo(page, page.locator(".wh .tab"), viewTab(label));
        await enter();
        await expect(page.locator(".wh .tab.on")).toContainText(label, SHORT);
      },
      () => viewTab(label).click(),
    );
  for (const label of ["剧本", "分镜板", "人物", "视频片段", "世界观", "剧本"]) {
    await openView(label);
  }

  // The screenplay: editor, preview, split into shots.
  await expect(page.locator(".tbtn.go")).toBeVisible(WORK);
  const toggle = page.locator(".script-bar .tbtn").first();
  await step(
    "script: 编辑原文 and back to 预览",
    async () => {
      await tabTo(page, toggle);
      await enter();
      await expect(page.locator(".script-editor")).toBeVisible(SHORT);
      await tabTo(page, toggle, 40, true);
      await enter();
      await expect(page.locator(".script-doc")).toBeVisible(SHORT);
    },
    async () => {
      if (await page.locator(".script-editor").count()) await toggle.click();
    },
  );
  const editor = page.locator(".script-editor");
  await step(
    "script: 编辑原文 puts the caret in the editor, at the end",
    async () => {
      await tabTo(page, toggle);
      await enter();
      await expectFocused(editor);
      const before = await editor.inputValue();
      await page.keyboard.type("。");
      await expect(editor).toHaveValue(`${before}。`, SHORT);
      await page.keyboard.press("Backspace");
      await expect(editor).toHaveValue(before, SHORT);
      await tabTo(page, toggle, 40, true);
      await enter();
      await expect(page.locator(".script-doc")).toBeVisible(SHORT);
    },
    async () => {
      if (await editor.count()) await toggle.click();
    },
  );
  await step(
    "script: 切分成分镜 →",
    async () => {
      await tabTo(page, page.locator(".tbtn.go"));
      await enter();
      await expect(page.locator(".shot-tree .shot-row").first()).toBeVisible(WORK);
    },
    () => page.locator(".tbtn.go").click(),
  );
  await expect(page.locator(".shot-tree .shot-row").first()).toBeVisible(WORK);

  // An episode, a shot in the tree, a card on the board.
  const episodes = page.locator(".ep-row");
  for (const position of [1, 0]) {
    await step(
      `episode: EP${position + 1}`,
      async () => {
        await arrowTo(page, episodes, episodes.nth(position));
        await enter();
        await expect(episodes.nth(position)).toHaveClass(/\bopen\b/, SHORT);
      },
      () => episodes.nth(position).click(),
    );
  }
  const shotRows = page.locator(".shot-tree .shot-row");
  await step(
    "shot: the second row of the tree",
    async () => {
      await arrowTo(page, shotRows, shotRows.nth(1));
      await enter();
      await expect(shotRows.nth(1)).toHaveClass(/\bon\b/, SHORT);
    },
    () => shotRows.nth(1).click(),
  );
  await openView("分镜板");
  const cards = page.locator(".board .card");
  await step(
    "board: the third card",
    async () => {
      await arrowTo(page, cards, cards.nth(2));
      await enter();
      await expect(cards.nth(2)).toHaveClass(/\bsel\b/, SHORT);
    },
    () => cards.nth(2).click(),
  );
  await step("board: ArrowDown goes to the card below, in the next row", async () => {
    await arrowTo(page, cards, cards.nth(2));
    await page.keyboard.press("Home");
    await expectFocused(cards.nth(0));
    const below = await cards.evaluateAll((els) => {
      const tops = els.map((el) => Math.round(el.getBoundingClientRect().top));
      const columns = tops.filter((top) => top === tops[0]).length;
      return columns > 1 && columns < els.length ? columns : -1;
    });
    expect(below, "a board of more than one row of several cards").toBeGreaterThan(1);
    await page.keyboard.press("ArrowDown");
    await expectFocused(cards.nth(below));
    await page.keyboard.press("ArrowUp");
    await expectFocused(cards.nth(0));
  });

  // Characters: extraction, a card, then a chip of the world view's summary.
  await openView("人物");
  await step(
    "people: 从世界观抽取人物",
    async () => {
      await tabTo(page, page.locator(".sec .b.pri"));
      await enter();
      await expect(page.locator(".ppl .pc").first()).toBeVisible(WORK);
    },
    () => page.locator(".sec .b.pri").click(),
  );
  await expect(page.locator(".ppl .pc").nth(1)).toBeVisible(WORK);
  const people = page.locator(".ppl .pc");
  await step(
    "people: the second card",
    async () => {
      await arrowTo(page, people, people.nth(1));
      await enter();
      await expect(people.nth(1)).toHaveClass(/\bsel\b/, SHORT);
    },
    () => people.nth(1).click(),
  );
  await openView("世界观");
  const chips = page.locator(".ip-chip");
  await step(
    "world: a character chip opens the people view",
    async () => {
      await arrowTo(page, chips, chips.nth(0));
      await enter();
      await expect(page.locator(".wh .tab.on")).toContainText("人物", SHORT);
      await expect(people.nth(0)).toHaveClass(/\bsel\b/, SHORT);
    },
    () => chips.nth(0).click(),
  );

  // The task dock.
  const dockHeader = page.locator(".dock .dh");
  // The dock may have opened by itself (a screenplay being written): each Enter turns it over.
  for (const turn of ["first", "second"]) {
    await step(
      `dock: the header turns it over (${turn})`,
      async () => {
        const wasOpen = (await page.locator(".dock.open").count()) > 0;
        await tabTo(page, dockHeader);
        await enter();
        if (wasOpen) await expect(page.locator(".dock")).not.toHaveClass(/\bopen\b/, SHORT);
        else await expect(page.locator(".dock")).toHaveClass(/\bopen\b/, SHORT);
      },
      () => dockHeader.click(),
    );
  }

  // With the dock open, the end of the world document still scrolls into view above it.
  await openView("世界观");
  await step(
    "world: the document's end scrolls out from under the open dock",
    async () => {
      if (!(await page.locator(".dock.open").count())) {
        await tabTo(page, dockHeader);
        await enter();
      }
      await expect(page.locator(".dock.open")).toHaveCount(1, SHORT);
      await tabTo(page, page.locator(".wbody"), 60, true);
      await page.keyboard.press("End");
      await expect.poll(() => lastLineClearsDock(page), SHORT).toBe(true);
    },
    () => dockHeader.click(),
  );

  // The palette: opened from its search box, moved through, closed, and used.
  const searchBox = page.locator(".kbar");
  await step(
    "palette: Enter on the search box opens it, focus in its field",
    async () => {
      await tabTo(page, searchBox);
      await enter();
      await expectFocused(page.locator(".cmdk input"));
    },
    () => searchBox.click(),
  );
  await page.keyboard.type("1");
  const items = page.locator(".cmdk .ci");
  await expect(items).not.toHaveCount(3);
  await step("palette: Tab stays inside", () => expectTrapped(page, ".cmdk"));
  await step("palette: arrow keys move through the results", () =>
    arrowTo(page, items, items.nth(3)),
  );
  await step(
    "palette: Escape closes it",
    async () => {
      await page.keyboard.press("Escape");
      await expect(page.locator(".cmdk")).toHaveCount(0, SHORT);
    },
    () => page.locator(".cmdk-bg").click({ position: { x: 5, y: 5 } }),
  );
  await step("palette: focus back on the search box", () => expectFocused(searchBox));
  await step(
    "palette: Enter runs a result",
    async () => {
      await tabTo(page, searchBox);
      await enter();
      await arrowTo(page, items, items.filter({ hasText: "人物库" }));
      await enter();
      await expect(page.locator(".cmdk")).toHaveCount(0, SHORT);
      await expect(page.locator(".wh .tab.on")).toContainText("人物", SHORT);
    },
    async () => {
      if (!(await page.locator(".cmdk").count())) await searchBox.click();
      await items.filter({ hasText: "人物库" }).click();
    },
  );

  // The add-episode dialog.
  await dialogSteps(page, step, {
    name: "add episode",
    opener: page.locator(".ep-add"),
    panel: ".wb-root .modal",
    ready: page.locator(".wb-root .modal .ta"),
  });

  // Back to the gallery by the brand, into the drama by its card, back by the crumb, out.
  await step(
    "back: the brand leads to the gallery",
    async () => {
      await tabTo(page, page.locator(".brand"), 60, true);
      await enter();
      await expect(page.locator(".dcard:not(.new)")).toBeVisible(SHORT);
    },
    () => page.locator(".brand").click(),
  );
  const dramaCard = page.locator(".dcard:not(.new)").first();
  await step(
    "gallery: a drama's card opens it",
    async () => {
      await arrowTo(page, page.locator(".dcard"), dramaCard);
      await enter();
      await expect(page.locator(".wb-root .wh")).toBeVisible(SHORT);
    },
    () => dramaCard.click(),
  );
  await step(
    "back: the crumb's title leads to the gallery",
    async () => {
      await tabTo(page, page.locator(".crumb b"));
      await enter();
      await expect(page.locator(".dcard:not(.new)")).toBeVisible(SHORT);
    },
    () => page.locator(".crumb b").click(),
  );
  await step(
    "gallery: sign out",
    async () => {
      await tabTo(page, page.locator(".top .av").nth(1));
      await enter();
      await expect(page.locator(".lg-tabs")).toBeVisible(SHORT);
    },
    () => page.locator(".top .av").nth(1).click(),
  );

  expect(results.filter((r) => !r.ok)).toEqual([]);
});

/** True when the last block of the view body ends above the top of the task dock. */
function lastLineClearsDock(page: Page): Promise<boolean> {
  return page.evaluate(() => {
    const blocks = document.querySelectorAll(".wbody .bible-doc > *");
    const last = blocks[blocks.length - 1];
    const dock = document.querySelector(".dock")!;
    return !!last && last.getBoundingClientRect().bottom <= dock.getBoundingClientRect().top + 0.5;
  });
}

type Step = (name: string, keys: () => Promise<void>, mouse?: () => Promise<void>) => Promise<void>;

/**
 * A dialog's four promises: opened from the keyboard it takes focus, keeps it over Tab and
 * Shift+Tab, closes on Escape (as its 取消 does), and hands focus back to its opener.
 */
async function dialogSteps(
  page: Page,
  step: Step,
  dialog: {
    name: string;
    opener: Locator;
    panel: string;
    ready: Locator;
    reach?: (target: Locator) => Promise<void>;
  },
) {
  const panel = page.locator(dialog.panel);
  await step(
    `${dialog.name}: opened from the keyboard`,
    async () => {
      await (dialog.reach ?? ((target) => tabTo(page, target)))(dialog.opener);
      await page.keyboard.press("Enter");
      await expect(dialog.ready).toBeVisible(SHORT);
    },
    () => dialog.opener.click(),
  );
  await expect(dialog.ready).toBeVisible();
  await step(`${dialog.name}: focus moves in`, () => expectFocusWithin(page, dialog.panel));
  await step(`${dialog.name}: Tab stays inside`, () => expectTrapped(page, dialog.panel));
  await step(
    `${dialog.name}: Escape closes it`,
    async () => {
      await page.keyboard.press("Escape");
      await expect(panel).toHaveCount(0, SHORT);
    },
    () => panel.locator(".btn-ghost").click(),
  );
  await step(`${dialog.name}: focus back on its opener`, () => expectFocused(dialog.opener));
}
