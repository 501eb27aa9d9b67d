// The settings dialog against the service: what is saved is read back.
import { expect, screenshot, test } from "../fixtures";
import type { Page } from "@playwright/test";

const field = (page: Page, label: string) =>
  page
    .locator(".modal .fld", { has: page.locator(`label:text-is("${label}")`) })
    .locator("input, select");

async function openSettings(page: Page) {
  await page.getByTitle("设置").click();
  await expect(page.locator(".modal")).toContainText("个人资料");
}

test("settings are saved and read back", async ({ page, service, openSignedIn }) => {
  const account = await openSignedIn({ displayName: "阿明", balanceYuan: 7.2 });
  await openSettings(page);
  await expect(field(page, "邮箱")).toHaveValue(account.email);
  await expect(field(page, "余额")).toHaveValue("¥7.20");
  await expect(field(page, "昵称")).toHaveValue("阿明");
  await screenshot(page, "settings-dialog");

  await field(page, "昵称").fill("  星河 ");
  await field(page, "画幅比例").selectOption("16:9");
  await field(page, "分辨率").selectOption("1080p");
  await field(page, "单段时长(秒)").fill("10");
  await field(page, "风格(可选,会追加到出图提示词)").fill("电影感");
  await field(page, "质量").selectOption("high");
  const channel = await field(page, "视频渠道(默认走 Seedance)").inputValue();
  await service.clearRequests();
  await page.getByRole("button", { name: "保存" }).click();

  await expect(page.locator(".modal")).toHaveCount(0);
  await expect(page.getByTitle("登出")).toHaveText("星");
  const [saved] = (await service.requests()).filter((r) => r.method === "POST");
  expect(saved?.path).toBe("/api/platform/settings");
  // The service's log never keeps the token; that it was the account's own shows in the
  // save being accepted and read back below.
  expect(saved?.headers.authorization).toBe("Bearer [redacted]");
  expect(saved?.body).toBe(
    JSON.stringify({
      settings: {
        video: { channel_id: channel || null, ratio: "16:9", resolution: "1080p", duration: 10 },
        image: { style: "电影感", quality: "high" },
      },
      display_name: "  星河 ",
    }),
  );

  await openSettings(page);
  await expect(field(page, "画幅比例")).toHaveValue("16:9");
  await expect(field(page, "分辨率")).toHaveValue("1080p");
  await expect(field(page, "单段时长(秒)")).toHaveValue("10");
  await expect(field(page, "风格(可选,会追加到出图提示词)")).toHaveValue("电影感");
  await expect(field(page, "质量")).toHaveValue("high");
  await expect(field(page, "视频渠道(默认走 Seedance)")).toHaveValue(channel);
  await page.getByRole("button", { name: "取消" }).click();
  await expect(page.locator(".modal")).toHaveCount(0);
});
