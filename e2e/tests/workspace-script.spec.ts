import type { Page } from "@playwright/test";
import { expect, screenshot, test } from "../fixtures";
import { callApi, createDrama, openDrama, shownBalance, type Drama } from "./workspace-board-drama";

/** Collects the texts of the modal message boxes the page shows, accepting each. */
function collectAlerts(page: Page): string[] {
  const alerts: string[] = [];
  page.on("dialog", (dialog) => {
    alerts.push(dialog.message());
    void dialog.accept();
  });
  return alerts;
}

async function openScript(page: Page, title: string): Promise<void> {
  await openDrama(page, title);
  await page.locator(".wh .tab", { hasText: "剧本" }).click();
  await expect(page.locator(".script-doc .sl").first()).toBeVisible();
}

test("screenplays arrive while the workspace is open", async ({ page, openSignedIn }) => {
  const account = await openSignedIn({ balanceYuan: 50 });
  const drama = await createDrama(account.token, "正在写的剧");
  // The service writes one screenplay at a time, each in a fraction of a second
  // at test speed: queue enough of them that the writing outlasts opening the page.
  const queued = 40;
  for (let i = 0; i < queued; i++) {
    const added = await callApi(account.token, "POST", `/api/dramas/${drama.id}/episodes`, {
      synopsis: `第 ${i + 1} 个新情节`,
    });
    expect(added.ok, added.error).toBe(true);
  }
  const total = drama.episodes!.length + queued;

  await openDrama(page, "正在写的剧");
  const banner = page.locator(".ep-progress");
  await expect(banner).toBeVisible();
  const written = async () =>
    Number((await banner.textContent())?.match(new RegExp(`(\\d+)/${total}`))?.[1]);
  const first = await written();
  expect(first).toBeLessThan(total);
  await expect.poll(written, { message: "the banner counts up" }).toBeGreaterThan(first);
  await expect(page.locator(".ep-row.just-arrived").first()).toBeVisible();
  await expect(page.locator(".dock.open .job").first()).toBeVisible();
  // Once nothing is busy the banner goes and every row shows its shot count.
  await expect(banner).toBeHidden({ timeout: 45_000 });
  await expect(page.locator(".ep-row .ep-count")).toHaveCount(total);

  // A split ends with a full reload, which draws the tree anew: the arrival
  // animation does not play a second time.
  await page.locator(".tree").evaluate((tree) => tree.classList.add("before-reload"));
  await page.locator(".wh .tab", { hasText: "剧本" }).click();
  await expect(page.locator(".script-doc .sl").first()).toBeVisible();
  await page.locator(".script-bar").getByRole("button", { name: "切分成分镜 →" }).click();
  const redrawn = page.locator(".tree:not(.before-reload) .ep-row.just-arrived");
  await expect(redrawn.first()).toBeAttached();
  const running = await redrawn.evaluateAll(
    (rows) => rows.flatMap((row) => row.getAnimations()).length,
  );
  expect(running).toBe(0);
});

test("read, edit, save and split a screenplay, then find a shot in the palette", async ({
  page,
  openSignedIn,
  service,
}) => {
  const account = await openSignedIn({ balanceYuan: 50 });
  const drama: Drama = await createDrama(account.token, "剧本流程剧");
  const episode = drama.episodes![0];

  await openDrama(page, "剧本流程剧");
  await screenshot(page, "workspace-script-world");
  await page.locator(".wh .tab", { hasText: "剧本" }).click();
  const doc = page.locator(".script-doc");
  await expect(doc.locator(".sl.scene").first()).toBeVisible();
  await expect(doc.locator(".sl.dlg .sl-who").first()).toBeVisible();
  await expect(page.locator(".script-bar .sb-sub")).toHaveText(/^\d+ 行$/);
  await expect(page.locator(".insp .ins-text").last()).toHaveText("已生成,可切分镜");
  await screenshot(page, "workspace-script");

  await page.getByRole("button", { name: "编辑原文" }).click();
  const editor = page.locator("textarea.script-editor");
  await editor.click();
  await editor.press("Control+End");
  await editor.pressSequentially("\n林晚：这是新加的一句。");
  await screenshot(page, "workspace-script-editor");
  await service.clearRequests();
  await page.locator(".script-bar .sb-title").click(); // the editor loses focus
  const savePath = `/api/dramas/episodes/${episode.id}/script`;
  await expect
    .poll(async () =>
      (await service.requests()).some(
        (r) => r.method === "POST" && r.path === savePath && r.body.includes("这是新加的一句"),
      ),
    )
    .toBe(true);

  await page.getByRole("button", { name: "预览" }).click();
  await expect(doc.locator(".sl.dlg", { hasText: "这是新加的一句。" })).toBeVisible();

  await page.locator(".script-bar").getByRole("button", { name: "切分成分镜 →" }).click();
  await expect(page.locator(".wh .tab.on")).toContainText("分镜板");
  await expect(page.locator(".board .card").first()).toBeVisible();
  await expect(page.locator(".board .card").first()).toHaveClass(/\bsel\b/);
  await expect(page.locator(".ep-row.open")).toBeVisible();
  await expect(page.locator(".shot-tree .shot-row").first()).toBeVisible();

  // The palette: the second shot by its number, then the query survives closing.
  await page.locator(".top .kbar").click();
  const query = page.getByPlaceholder("搜索分镜 / 人物,或输入命令…");
  await expect(query).toBeFocused();
  await query.fill("2");
  const results = page.locator(".cmdk .ci", { hasText: "镜头 2 ·" });
  await results.first().click();
  await expect(page.locator(".cmdk")).toBeHidden();
  await expect(page.locator(".board .card").nth(1)).toHaveClass(/\bsel\b/);
  await page.locator(".top .kbar").click();
  await expect(query).toHaveValue("2");
  await query.press("Escape");
  await expect(page.locator(".cmdk")).toBeHidden();
});

test("refusals of genScript and splitToShots show their messages and clear the busy states", async ({
  page,
  openSignedIn,
  service,
}) => {
  const account = await openSignedIn({ balanceYuan: 50 });
  await createDrama(account.token, "出错的剧");
  const alerts = collectAlerts(page);
  await openScript(page, "出错的剧");
  const bar = page.locator(".script-bar");

  await service.fault("drama.genScript", "error", { error: "余额不足", times: 1 });
  const regenerate = bar.getByRole("button", { name: /重新生成|重写中…/ });
  await regenerate.click();
  await expect.poll(() => alerts).toEqual(["余额不足"]);
  await expect(regenerate).toHaveText("重新生成");
  await expect(regenerate).toBeEnabled();

  await service.fault("drama.splitToShots", "http500", { error: "切分服务出错了", times: 1 });
  await bar.getByRole("button", { name: "切分成分镜 →" }).click();
  await expect.poll(() => alerts).toEqual(["余额不足", "切分服务出错了"]);
  await expect(bar.getByRole("button", { name: "切分成分镜 →" })).toBeEnabled();
  await expect(page.locator(".wh .tab.on")).toContainText("剧本");

  // A body that is not JSON fails like a lost connection. (A reset connection is
  // not used: the browser silently resends a request whose reused connection drops.)
  await service.fault("drama.splitToShots", "nonjson", { times: 1 });
  await page.locator(".if").getByRole("button", { name: "切分成分镜 →" }).click();
  await expect.poll(() => alerts.length).toBe(3);
  expect(alerts[2]).toMatch(/^连接失败:/);
  await expect(page.locator(".if").getByRole("button", { name: "切分成分镜 →" })).toBeEnabled();
});

test("add an episode with the AI's suggestion", async ({ page, openSignedIn }) => {
  const account = await openSignedIn({ balanceYuan: 50 });
  const drama = await createDrama(account.token, "加集的剧");
  const before = drama.episodes!.length;

  await openDrama(page, "加集的剧");
  await page.locator(".ep-add").click();
  const dialog = page.locator(".modal");
  await expect(dialog.locator("h2")).toHaveText(`✨ 加第 ${before + 1} 集`);
  const synopsis = dialog.locator("textarea.ta");
  await expect(synopsis).toBeFocused();
  await dialog.getByText("🤖 让 AI 帮我想").click();
  await expect(synopsis).not.toHaveValue("");
  await dialog.getByRole("button", { name: "AI 生成本集" }).click();

  await expect(dialog).toBeHidden({ timeout: 30_000 });
  await expect(page.locator(".wh .tab.on")).toContainText("分镜板");
  await expect(page.locator(".ep-row")).toHaveCount(before + 1);
  await expect(page.locator(".ep-row").last()).toHaveClass(/\bopen\b/);
});

test("a screenplay written here shows its new status and its charge at once", async ({
  page,
  openSignedIn,
}) => {
  const account = await openSignedIn({ balanceYuan: 50 });
  await createDrama(account.token, "第七集待写", 7);
  await openDrama(page, "第七集待写");
  const row = page.locator(".ep-row", { hasText: "EP7" });
  await expect(row.locator(".ep-state.pending")).toHaveText("待生成");
  const before = await shownBalance(page);

  await row.click();
  await page.locator(".wh .tab", { hasText: "剧本" }).click();
  await page.getByRole("button", { name: "✨ AI 生成本集剧本" }).click();
  await expect(page.locator(".script-doc .sl").first()).toBeVisible();
  // No reload of the page: the tree and the top bar follow the service.
  await expect(row.locator(".ep-state")).toHaveCount(0);
  await expect(row.locator(".ep-count")).toHaveText("0");
  await expect.poll(() => shownBalance(page)).toBeLessThan(before);
});
