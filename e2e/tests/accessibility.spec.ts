// What a screen reader is told, screen by screen: axe-core on each of the sixteen screens a new
// user meets, from the sign-in form to the gallery with a drama. Every critical or serious
// violation counts, contrast aside (the theme's colours stay). The screens are reached with the
// mouse; keyboard.spec.ts walks the same way without it.
import { expect, test } from "../fixtures";
import type { Page } from "@playwright/test";
import { axeViolations, writeReport, type Violation } from "./accessibility-tools";

// The service writes the world document, the screenplays and the images in the background.
const WORK = { timeout: 45_000 };

test("no critical or serious axe violation on any screen", async ({ page, service }) => {
  test.setTimeout(240_000);
  const report: Record<string, Violation[]> = {};
  async function check(screen: string) {
    const violations = await axeViolations(page);
    report[screen] = violations;
    expect.soft(violations, `${screen}: axe violations`).toEqual([]);
  }
  const tab = (label: string) => page.locator(".wh .tab", { hasText: label }).click();
  const email = service.uniqueEmail("axe");

  await page.goto("/");
  await expect(page.locator(".lg-tabs")).toBeVisible();
  await check("sign-in");

  await page.locator(".lg-tabs button", { hasText: "注册" }).click();
  await check("register");

  await page.locator(".lg-fld input[placeholder='你的昵称']").fill("读屏人");
  await page.locator(".lg-fld input[type=email]").fill(email);
  await page.locator(".lg-fld input[type=password]").fill("secret123");
  await page.locator(".lg-btn").click();
  await expect(page.locator(".lg-verify-tip")).toBeVisible();
  await check("verify");

  await page.locator(".lg-code").fill(await service.latestCode(email));
  await page.locator(".lg-btn").click();
  await expect(page.locator(".projects-page .dcard.new")).toBeVisible();
  await check("gallery-empty");

  await page.locator(".top .av").first().click();
  await expect(page.locator(".modal select")).toHaveCount(4);
  await check("settings");
  await page.locator(".modal .btn-ghost").click();

  await page.locator(".dcard.new").click();
  await expect(page.locator(".modal .ta")).toBeVisible();
  await check("new-drama");
  await newDrama(page);

  await expect(page.locator(".wb-root .bible-doc .bd-h1").first()).toBeVisible(WORK);
  await check("workspace-world");

  await tab("剧本");
  await expect(page.locator(".script-doc .sl.scene").first()).toBeVisible(WORK);
  await check("workspace-script");

  await page.locator(".tbtn", { hasText: "编辑原文" }).click();
  await expect(page.locator(".script-editor")).toBeVisible();
  await check("workspace-script-editor");
  await page.locator(".tbtn", { hasText: "预览" }).click();

  await page.locator(".tbtn.go").click();
  await expect(page.locator(".shot-tree .shot-row").first()).toBeVisible(WORK);
  await tab("分镜板");
  await page.locator(".board .card").nth(1).click();
  await expect(page.locator(".insp .shot-preview")).toBeVisible();
  await check("workspace-board");

  await tab("人物");
  await page.locator(".sec .b.pri", { hasText: "抽取人物" }).click();
  await expect(page.locator(".ppl .pc").first()).toBeVisible(WORK);
  await check("workspace-people");

  await tab("分镜板");
  await page.locator(".wh .b.pri", { hasText: "一键生成" }).click();
  await expect(page.locator(".board .card img").first()).toBeVisible(WORK);
  await tab("视频片段");
  await expect(page.locator(".vseg").first()).toBeVisible();
  await check("workspace-video");

  if (!(await page.locator(".dock.open").count())) await page.locator(".dock .dh").click();
  await expect(page.locator(".dock.open .job").first()).toBeVisible();
  await check("task-dock");

  await page.locator(".kbar").click();
  await page.locator(".cmdk input").fill("1");
  await expect(page.locator(".cmdk .ci")).not.toHaveCount(3);
  await check("palette");
  await page.locator(".cmdk-bg").click({ position: { x: 5, y: 5 } });
  await expect(page.locator(".cmdk")).toHaveCount(0);

  await page.locator(".ep-add").click();
  await expect(page.locator(".wb-root .modal .ta")).toBeVisible();
  await check("add-episode");
  await page.locator(".modal .btn-ghost").click();

  await page.locator(".brand").click();
  await expect(page.locator(".dcard:not(.new) h3")).toBeVisible();
  await check("gallery");

  await writeReport("axe", report);
});

/** Fills the new-drama dialog and submits it; the workspace opens. */
async function newDrama(page: Page) {
  await page.locator(".modal input[placeholder='如:重生之复仇千金']").fill("雾港来信");
  await page.locator(".modal .ta").fill("失忆的邮差在雾港小镇送出一封没有收件人的信,牵出旧案。");
  await page.locator(".modal input[placeholder='复仇,重生,爽剧']").fill("悬疑,治愈");
  await page.locator(".modal input[placeholder='如 24']").fill("2");
  await page.locator(".modal .btn-pri").click();
  await expect(page.locator(".wb-root .wh")).toBeVisible(WORK);
}
