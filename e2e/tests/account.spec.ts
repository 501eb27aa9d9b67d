// Registration, confirmation, staying signed in, signing out, and what the
// start-up gate does with a stored session the service refuses or cannot judge.
import {
  bridgeCalls,
  expect,
  screenshot,
  seedToken,
  storedToken,
  test,
  TOKEN_KEY,
} from "../fixtures";
import type { Page } from "@playwright/test";

const topBar = (page: Page) => page.locator(".top");
const signIn = (page: Page) => page.locator(".lg");

/** Opens the app with `token` already stored, as if left by an earlier run. */
async function openWithStoredToken(page: Page, token: string) {
  await page.addInitScript(seedToken, { key: TOKEN_KEY, token });
  await page.goto("/");
}

test("a new user registers, confirms the e-mailed code and stays signed in", async ({
  page,
  service,
}) => {
  const email = service.uniqueEmail("reg");
  await page.goto("/");
  await page.locator(".lg-tabs button", { hasText: "注册" }).click();
  await page.getByPlaceholder("你的昵称").fill("𠮷田小明");
  await page.getByPlaceholder("you@example.com").fill(email);
  await page.getByPlaceholder("至少 6 位").fill("secret1");
  await page.locator(".lg-btn").click();
  await expect(page.locator(".lg-msg.ok")).toHaveText("验证码已发送,请查收邮箱");
  await expect(page.locator(".lg-verify-tip b")).toHaveText(email);
  await expect(page.getByPlaceholder("000000")).toBeFocused();
  await screenshot(page, "signin-verify-1440x900");

  const code = await service.latestCode(email);
  await page.getByPlaceholder("000000").fill(code);
  await page.getByRole("button", { name: "验证并登录" }).click();

  await expect(topBar(page).locator(".bal")).toHaveText("余额 ¥5.00");
  await expect(page.getByTitle("登出")).toHaveText("𠮷");
  expect(await storedToken(page)).not.toBe("");

  await page.reload();
  await expect(topBar(page).locator(".bal")).toHaveText("余额 ¥5.00");
  expect((await bridgeCalls(page)).map((c) => c.cmd)).toEqual(["load_token"]);

  await page.getByTitle("登出").click();
  await expect(signIn(page)).toBeVisible();
  expect(await storedToken(page)).toBe("");
  await page.reload();
  await expect(signIn(page)).toBeVisible();
});

test("signs in with e-mail and password", async ({ page, service }) => {
  const account = await service.createAccount({ displayName: "阿明", balanceYuan: 12.5 });
  await page.goto("/");
  await page.getByPlaceholder("you@example.com").fill(account.email);
  await page.getByPlaceholder("登录密码").fill(account.password);
  await page.getByPlaceholder("登录密码").press("Enter");
  await expect(topBar(page).locator(".bal")).toHaveText("余额 ¥12.50");
  await expect(page.getByTitle("登出")).toHaveText("阿");
  const saved = (await bridgeCalls(page)).filter((c) => c.cmd === "save_token");
  expect(saved).toHaveLength(1);
});

test("without a stored token no request reaches the service", async ({ page, service }) => {
  await service.clearRequests();
  await page.goto("/");
  await expect(page.locator(".lg-tabs")).toBeVisible();
  expect(await service.requests()).toEqual([]);
});

test("a session the service no longer knows is forgotten at start-up", async ({ page }) => {
  await openWithStoredToken(page, "no-such-session");
  await expect(signIn(page)).toBeVisible();
  await expect(page.locator(".lg-msg")).toHaveCount(0);
  expect(await storedToken(page)).toBe("");
});

test("a refusal naming the token signs out; a capitalised Token does not", async ({
  page,
  service,
}) => {
  const account = await service.createAccount();
  await service.fault("auth.balance", "error", { error: "Token 已过期", times: 1 });
  await openWithStoredToken(page, account.token);
  await expect(topBar(page)).toBeVisible();
  await expect(page.locator(".bal")).toHaveCount(0);
  await expect(page.getByTitle("登出")).toHaveText("我");

  await service.fault("auth.balance", "error", { error: "token 已过期", times: 1 });
  await page.reload();
  await expect(signIn(page)).toBeVisible();
  expect(await storedToken(page)).toBe("");
});

test("a stored session survives a start-up without connection", async ({ page, service }) => {
  const account = await service.createAccount({ displayName: "阿明" });
  await service.fault("auth.balance", "reset");
  await openWithStoredToken(page, account.token);
  await expect(topBar(page)).toBeVisible();
  await expect(page.getByTitle("登出")).toHaveText("我");
  await expect(page.locator(".bal")).toHaveCount(0);
  expect(await storedToken(page)).toBe(account.token);
});
