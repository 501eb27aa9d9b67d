// The sign-in screen's layout at the window's default size and below the
// 820 px breakpoint; the screenshots land in e2e/artifacts/ for review.
import { expect, screenshot, test } from "../fixtures";

test("at 1440 × 900 the hero and the form stand side by side", async ({ page }) => {
  await page.goto("/");
  const hero = page.locator(".lg-hero");
  await expect(hero).toBeVisible();
  await expect(page.locator(".lg-slogan")).toHaveText("一句话生成一部短剧");
  await expect(page.locator(".lg-flow span")).toHaveText([
    "世界观",
    "剧本",
    "分镜",
    "画面",
    "视频",
  ]);
  const heroBox = (await hero.boundingBox())!;
  const formBox = (await page.locator(".lg-form").boundingBox())!;
  // 1.05fr : 0.95fr of 1440 px
  expect(heroBox.width).toBeCloseTo(756, 0);
  expect(formBox.x).toBeCloseTo(756, 0);
  await screenshot(page, "signin-1440x900");

  await page.locator(".lg-tabs button", { hasText: "注册" }).click();
  await expect(page.locator(".lg-gift")).toHaveText("🎁 新用户注册即送 ¥5 体验金");
  await screenshot(page, "signin-register-1440x900");
});

test("at 820 px and less the form stands alone", async ({ page }) => {
  await page.setViewportSize({ width: 821, height: 900 });
  await page.goto("/");
  await expect(page.locator(".lg-hero")).toBeVisible();
  await page.setViewportSize({ width: 820, height: 900 });
  await expect(page.locator(".lg-hero")).toBeHidden();
  await page.setViewportSize({ width: 800, height: 900 });
  const formBox = (await page.locator(".lg-form").boundingBox())!;
  expect(formBox).toMatchObject({ x: 0, width: 800 });
  await screenshot(page, "signin-800x900");
});
