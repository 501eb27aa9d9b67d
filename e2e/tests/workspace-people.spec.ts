import { expect, screenshot, test } from "../fixtures";
import { createDrama, imageLoaded, openDrama, shownBalance } from "./workspace-board-drama";

test("extract the characters and generate a portrait", async ({ page, openSignedIn }) => {
  const account = await openSignedIn({ balanceYuan: 20 });
  await createDrama(account.token, "人物剧");
  await openDrama(page, "人物剧");

  await page.locator(".wh .tab", { hasText: "人物" }).click();
  await expect(page.locator(".wbody .empty-hint")).toHaveText(
    "还没有人物,点上方按钮让 AI 从世界观抽取",
  );
  await expect(page.locator(".insp")).toContainText("还没有人物");
  await page.getByRole("button", { name: "✨ 从世界观抽取人物" }).click();

  const cards = page.locator(".ppl .pc");
  await expect(cards.first()).toBeVisible({ timeout: 20_000 });
  await expect(page.getByRole("button", { name: "✨ 从世界观抽取人物" })).toHaveCount(0);
  const count = await cards.count();
  await expect(page.locator(".sec .mt")).toHaveText(`${count} 个角色`);
  // No card is selected yet: the inspector shows the first character.
  await expect(page.locator(".ppl .pc.sel")).toHaveCount(0);
  const firstName = (await cards.first().locator("h4").textContent()) ?? "";
  await expect(page.locator(".insp .ih h3")).toHaveText(firstName);

  const before = await shownBalance(page);
  await cards.first().getByRole("button", { name: "生成人设图 · ¥0.32" }).click();
  await expect(cards.first().locator(".fa .fa-skel")).toBeVisible();
  await expect(cards.first().locator(".pc-state")).toContainText("出人设图中…");
  await expect(page.locator(".insp .insp-portrait .fa-skel")).toBeVisible();
  // A portrait start leaves the dock closed, with its entry in it.
  await expect(page.locator(".dock")).not.toHaveClass(/\bopen\b/);
  await page.locator(".dock .dh").click();
  await expect(page.locator(".dock .job .jt").first()).toHaveText(`${firstName} — 人设图`);

  await expect(cards.first().locator(".pc-state.ok")).toHaveText("● 人设图已生成", {
    timeout: 30_000,
  });
  await expect.poll(() => imageLoaded(page, ".ppl .pc .fa img")).toBe(true);
  await expect.poll(() => imageLoaded(page, ".insp .insp-portrait img")).toBe(true);
  await expect(page.locator(".insp .refs .ref.auth img")).toHaveCount(1);
  await expect(page.getByRole("button", { name: "重新生成 · ¥0.32" })).toBeEnabled();
  await expect.poll(() => shownBalance(page)).toBeCloseTo(before - 0.32, 2);
  await expect(page.locator(".dock .job").first()).toHaveClass(/\bdone\b/);

  if (count > 1) await cards.nth(1).click();
  await screenshot(page, "workspace-people");
});
