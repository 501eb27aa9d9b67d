import { expect, screenshot, test } from "../fixtures";
import { callApi, createDrama, openDrama } from "./workspace-board-drama";

test("the world view renders the world document and links the characters", async ({
  page,
  openSignedIn,
}) => {
  const account = await openSignedIn({ balanceYuan: 20 });
  const drama = await createDrama(account.token, "世界观剧");
  const extracted = await callApi(account.token, "POST", `/api/dramas/${drama.id}/characters`);
  expect(extracted.ok, extracted.error).toBe(true);
  const names = (extracted.characters as { name: string }[]).map((c) => c.name);
  expect(names.length).toBeGreaterThan(0);

  await openDrama(page, "世界观剧");
  await expect(page.locator(".wh .tab.on")).toContainText("世界观");
  await expect(page.locator(".swrap .dh-title")).toHaveText("世界观剧");
  await expect(page.locator(".dh-tags .dh-tag")).toHaveText(["悬疑", "爱情"]);
  await expect(page.locator(".bible-doc .bd-h1").first()).toBeVisible();
  await expect(page.locator(".bible-doc .bd-person").first()).toBeVisible();

  const inspector = page.locator(".insp");
  await expect(inspector.locator(".ih h3")).toHaveText("项目概要");
  await expect(inspector.locator(".ins-tag")).toHaveText(["悬疑", "爱情"]);
  await expect(inspector.locator(".fld label").last()).toHaveText(`关联角色 · ${names.length}`);
  await expect(inspector.locator(".ip-chip span")).toHaveText(names);
  await screenshot(page, "workspace-world");

  const target = names[names.length - 1];
  await inspector.locator(".ip-chip", { hasText: target }).click();
  await expect(page.locator(".wh .tab.on")).toContainText("人物");
  await expect(page.locator(".ppl .pc.sel h4")).toHaveText(target);
  await expect(page.locator(".insp .ih h3")).toHaveText(target);
});

test("each view opens at its top", async ({ page, openSignedIn }) => {
  const account = await openSignedIn({ balanceYuan: 50 });
  await createDrama(account.token, "长世界观剧");
  await page.setViewportSize({ width: 1100, height: 700 });
  await openDrama(page, "长世界观剧");
  await expect(page.locator(".bible-doc")).toBeVisible();
  const pane = page.locator(".wbody");
  // The pane scrolls smoothly for the user; the test jumps.
  const scrollDown = () =>
    pane.evaluate((el) => {
      el.scrollTo({ top: el.scrollHeight, behavior: "instant" });
      return el.scrollTop;
    });
  const offset = () => pane.evaluate((el) => el.scrollTop);
  // Both views are longer than the pane, so a kept offset would show.
  expect(await scrollDown(), "the world view scrolls").toBeGreaterThan(0);
  await page.locator(".wh .tab", { hasText: "剧本" }).click();
  await expect(page.locator(".script-doc .sl").first()).toBeVisible();
  expect(await offset()).toBe(0);
  expect(await scrollDown(), "the script view scrolls").toBeGreaterThan(0);
  await page.locator(".wh .tab", { hasText: "世界观" }).click();
  await expect(page.locator(".swrap .dh-title")).toBeVisible();
  expect(await offset()).toBe(0);
});
