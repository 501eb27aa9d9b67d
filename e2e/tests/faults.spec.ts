// What the user sees when the service misbehaves: the right message, and
// nothing typed is lost.
import { expect, test } from "../fixtures";
import type { Page } from "@playwright/test";

const message = (page: Page) => page.locator(".lg-msg.err");

async function typeSignIn(page: Page, email: string, password: string) {
  await page.goto("/");
  await page.getByPlaceholder("you@example.com").fill(email);
  await page.getByPlaceholder("登录密码").fill(password);
  await page.locator(".lg-btn").click();
}

async function expectSignInKept(page: Page, email: string, password: string) {
  await expect(page.getByPlaceholder("you@example.com")).toHaveValue(email);
  await expect(page.getByPlaceholder("登录密码")).toHaveValue(password);
  await expect(page.locator(".lg-btn")).toBeEnabled();
  await expect(page.locator(".lg-btn")).toHaveText("登录");
}

test("a refusal with status 500 shows the service's error", async ({ page, service }) => {
  const email = service.uniqueEmail();
  await service.fault("auth.login", "http500", { error: "服务器开小差了", times: 1 });
  await typeSignIn(page, email, "pw-1");
  await expect(message(page)).toHaveText("服务器开小差了");
  await expectSignInKept(page, email, "pw-1");
});

test("an answer that is not JSON shows a connection failure", async ({ page, service }) => {
  const email = service.uniqueEmail();
  await service.fault("auth.login", "nonjson", { times: 1 });
  await typeSignIn(page, email, "pw-2");
  await expect(message(page)).toHaveText(/^连接失败:.+/);
  await expectSignInKept(page, email, "pw-2");
});

test("a dropped connection during registration keeps the form", async ({ page, service }) => {
  const email = service.uniqueEmail();
  await service.fault("auth.register", "reset");
  await page.goto("/");
  await page.locator(".lg-tabs button", { hasText: "注册" }).click();
  await page.getByPlaceholder("你的昵称").fill("阿明");
  await page.getByPlaceholder("you@example.com").fill(email);
  await page.getByPlaceholder("至少 6 位").fill("secret1");
  await page.locator(".lg-btn").click();
  await expect(message(page)).toHaveText(/^连接失败:.+/);
  await expect(page.getByPlaceholder("你的昵称")).toHaveValue("阿明");
  await expect(page.getByPlaceholder("you@example.com")).toHaveValue(email);
  await expect(page.getByPlaceholder("至少 6 位")).toHaveValue("secret1");
  await expect(page.locator(".lg-btn")).toHaveText("注册");
});

test("a failed save alerts and keeps the dialog as it was", async ({
  page,
  service,
  openSignedIn,
}) => {
  await openSignedIn({ displayName: "阿明" });
  const alerts: string[] = [];
  page.on("dialog", (dialog) => {
    alerts.push(dialog.message());
    void dialog.accept();
  });
  await page.getByTitle("设置").click();
  const nickname = page.locator(".modal .fld input").first();
  await expect(nickname).toHaveValue("阿明");
  await nickname.fill("新名字");
  const save = page.getByRole("button", { name: "保存" });

  await service.fault("auth.saveSettings", "http500", { error: "设置服务不可用", times: 1 });
  await save.click();
  await expect.poll(() => alerts).toEqual(["设置服务不可用"]);
  await expect(save).toBeEnabled();

  await service.fault("auth.saveSettings", "reset");
  await save.click();
  await expect.poll(() => alerts.length).toBe(2);
  expect(alerts[1]).toMatch(/^连接失败:.+/);
  await expect(save).toBeEnabled();
  await expect(nickname).toHaveValue("新名字");
  await expect(page.getByTitle("登出")).toHaveText("阿");

  await service.clearFaults();
  await save.click();
  await expect(page.locator(".modal")).toHaveCount(0);
  await expect(page.getByTitle("登出")).toHaveText("新");
});
