// What the user sees when the service misbehaves: the right message, and
// nothing typed is lost.
import { expect, test } from "../fixtures";
import type { Page } from "@playwright/test";
import { createDrama, createDramaWithShots, openDrama } from "./workspace-board-drama";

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

// Requests that never end, or end halfway: the page's own waits end them, says
// why, and everything comes back without a reload. The page's clock is the
// test's, so a wait of 15 s passes at once.
test.describe("answers that never come, or come halfway", () => {
  test("a sign-in that never answers ends at its wait, then signs in", async ({
    page,
    service,
  }) => {
    const account = await service.createAccount();
    await page.clock.install();
    await service.fault("auth.login", "delay", { ms: 600_000, times: 1 });
    await typeSignIn(page, account.email, account.password);
    await expect(page.locator(".lg-btn")).toHaveText("登录中…");
    await page.clock.fastForward(15_000);
    await expect(message(page)).toHaveText("连接失败:服务 15 秒内没有回应");
    await expectSignInKept(page, account.email, account.password);
    await page.locator(".lg-btn").click();
    await expect(page.locator(".top .bal")).toBeVisible();
  });

  test("a sign-in answered by a portal's page says so in Chinese", async ({ page, service }) => {
    const account = await service.createAccount();
    await service.fault("auth.login", "nonjson", { times: 1 });
    await typeSignIn(page, account.email, account.password);
    await expect(message(page)).toHaveText(
      "连接失败:收到的不是服务的应答(网络可能需要先登录,或代理出了错)",
    );
    await expectSignInKept(page, account.email, account.password);
  });

  test("a list that stalls halfway says so in place and comes back by itself", async ({
    page,
    service,
    openSignedIn,
  }) => {
    const account = await openSignedIn();
    await createDrama(account.token, "停住的列表");
    await page.clock.install();
    await service.fault("drama.list", "stall", { times: 1 });
    // The answer's headers are in before the page's clock moves on.
    const answered = page.waitForResponse((r) => new URL(r.url()).pathname === "/api/dramas");
    await page.reload();
    await expect(page.locator(".projects-page .center")).toHaveText("加载中…");
    await answered;
    await page.clock.fastForward(20_000);
    await expect(page.locator(".load-fail [role=alert]")).toHaveText(
      "作品列表没有加载出来:连接中途断了,应答没有收完",
    );
    // The service answers again: the next attempt of the backoff loads the list.
    await page.clock.fastForward(5_000);
    await expect(page.locator(".dcard", { hasText: "停住的列表" })).toBeVisible();
    await expect(page.locator(".load-fail")).toHaveCount(0);
  });

  test("a drama cut mid-body is not 剧不存在: 重试 opens it", async ({
    page,
    service,
    openSignedIn,
  }) => {
    const account = await openSignedIn();
    await createDrama(account.token, "被掐断的剧");
    await page.reload();
    await service.fault("drama.get", "cut");
    await page.locator(".dcard", { hasText: "被掐断的剧" }).click();
    await expect(page.locator(".wb-root .load-fail [role=alert]")).toHaveText(
      "这部剧没有打开:连接中途断了,应答没有收完",
    );
    await expect(page.getByText("剧不存在")).toHaveCount(0);
    await service.clearFaults();
    await page.getByRole("button", { name: "重试" }).click();
    await expect(page.locator(".wb-root .wh")).toBeVisible();
  });

  test("a drama whose body never ends is given up, and opens when the window is back in focus", async ({
    page,
    service,
    openSignedIn,
  }) => {
    const account = await openSignedIn();
    await createDrama(account.token, "没有尽头的剧");
    await page.reload();
    await page.clock.install();
    await service.fault("drama.get", "stall");
    // The answer's headers are in before the page's clock moves on.
    const answered = page.waitForResponse((r) =>
      /^\/api\/dramas\/[^/]+$/.test(new URL(r.url()).pathname),
    );
    await page.locator(".dcard", { hasText: "没有尽头的剧" }).click();
    await expect(page.locator(".wb-root .center")).toHaveText("加载中…");
    await answered;
    await page.clock.fastForward(40_000);
    await expect(page.locator(".wb-root .load-fail [role=alert]")).toHaveText(
      "这部剧没有打开:连接中途断了,应答没有收完",
    );
    await service.clearFaults();
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await expect(page.locator(".wb-root .wh")).toBeVisible();
  });

  test("a first frame whose start never answers asks the service instead of starting again", async ({
    page,
    service,
    openSignedIn,
  }) => {
    const account = await openSignedIn();
    const drama = await createDramaWithShots(account.token, "没回音的出图");
    await openDrama(page, drama.title);
    await page.locator(".tab", { hasText: "分镜板" }).click();
    await page.clock.install();
    // The service starts the image, then its answer never reaches the page.
    await service.fault("drama.genImage", "stall", { times: 1 });
    await service.clearRequests();
    await page.locator(".insp .if .b.pri").click();
    await expect(page.locator(".insp .if .b.pri")).toHaveText("出图中…");
    await page.clock.fastForward(15_000);
    // Learned from the image's status: it is being drawn, then it is done.
    await page.clock.fastForward(16_000);
    await expect(page.locator(".insp .if .b.pri")).toHaveText("重新生成首帧 · ¥0.32");
    const starts = (await service.requests()).filter(
      (r) => r.method === "POST" && /\/shots\/[^/]+\/image$/.test(r.path),
    );
    expect(starts).toHaveLength(1);
  });
});
