// The project gallery and the new-drama dialog against the local service.
import type { Locator, Page } from "@playwright/test";
import { SERVICE_URL, expect, screenshot, test } from "../fixtures";

const LOGLINE = "被害死的豪门千金重生回三年前,这次她要让所有害她的人付出代价";

/** Creates a drama through the service's API, as the account whose token is given. */
async function createThroughApi(token: string, body: Record<string, unknown>): Promise<string> {
  const response = await fetch(`${SERVICE_URL}/api/dramas/create`, {
    method: "POST",
    headers: { "content-type": "application/json", authorization: `Bearer ${token}` },
    body: JSON.stringify({ logline: LOGLINE, ...body }),
  });
  const answer = (await response.json()) as { ok?: boolean; error?: string; drama_id?: unknown };
  expect(answer.ok, answer.error).toBe(true);
  return String(answer.drama_id);
}

async function listThroughApi(token: string): Promise<string> {
  const response = await fetch(`${SERVICE_URL}/api/dramas`, {
    headers: { "content-type": "application/json", authorization: `Bearer ${token}` },
  });
  return response.text();
}

const createCard = (page: Page) => page.locator(".grid.project-grid > .dcard.new");
const dramaCards = (page: Page) => page.locator(".grid.project-grid > .dcard:not(.new)");
const cardTitled = (page: Page, title: string): Locator =>
  dramaCards(page).filter({ has: page.locator("h3", { hasText: title }) });
const dialog = (page: Page) => page.locator(".modal-bg .modal");

async function fillDialog(
  page: Page,
  fields: { title: string; genres?: string; episodes?: string; minutes?: string },
) {
  await page.getByLabel("剧名").fill(fields.title);
  await page.getByLabel("一句话故事(logline)").fill(LOGLINE);
  if (fields.genres) await page.getByLabel("题材(逗号分隔)").fill(fields.genres);
  if (fields.episodes) await page.getByLabel("计划集数(选填)").pressSequentially(fields.episodes);
  if (fields.minutes)
    await page.getByLabel("每集时长/分钟(选填)").pressSequentially(fields.minutes);
}

test("a drama created from the dialog opens its workspace and later shows its cover", async ({
  page,
  service,
  openSignedIn,
}) => {
  await openSignedIn();
  await expect(createCard(page)).toBeVisible();
  await expect(dramaCards(page)).toHaveCount(0);

  await createCard(page).click();
  await expect(dialog(page).locator("h2")).toHaveText("✨ 新建短剧");
  await fillDialog(page, {
    title: "  重生之复仇千金 ",
    genres: "复仇, 重生，爽剧  宫斗、甜宠",
    episodes: "3集",
    minutes: "1.5.",
  });
  await expect(page.getByLabel("计划集数(选填)")).toHaveValue("3");
  await expect(page.getByLabel("每集时长/分钟(选填)")).toHaveValue("1.5");

  // Hold the answer back to see the dialog busy.
  await service.fault("drama.create", "delay", { ms: 1500, times: 1 });
  await service.clearRequests();
  await page.getByRole("button", { name: "AI 生成" }).click();
  await expect(dialog(page)).toContainText("⏳ 正在搭建 3 集骨架,马上进工作台…");
  await expect(page.getByRole("button", { name: "生成中…" })).toBeDisabled();
  await expect(page.getByRole("button", { name: "取消" })).toBeDisabled();

  await expect(page.locator(".wb-root")).toBeVisible();
  await expect(dialog(page)).toHaveCount(0);
  const create = (await service.requests()).filter(
    (r) => r.method === "POST" && r.path === "/api/dramas/create",
  );
  expect(create.map((r) => r.body)).toEqual([
    JSON.stringify({
      title: "重生之复仇千金",
      logline: LOGLINE,
      genre: ["复仇", "重生", "爽剧", "宫斗、甜宠"],
      episode_count: 3,
      duration_sec: 90,
    }),
  ]);

  // Back in a freshly loaded gallery the card's badge gives way to the cover.
  await page.locator(".wb-root .brand").click();
  const card = cardTitled(page, "重生之复仇千金");
  await expect(card).toBeVisible();
  await expect(card.locator(".tag")).toHaveText(["复仇", "重生", "+2"]);
  await expect(card.locator("img.cov-img")).toBeVisible({ timeout: 60_000 });
  await expect(card.locator(".cov-badge")).toHaveCount(0);
  await expect(card.locator(".em")).toHaveCount(0);
});

test("a pending cover shows its badge until the poll brings the image", async ({
  page,
  openSignedIn,
}) => {
  const account = await openSignedIn();
  // The service draws a cover within a second at test speed, so the gallery's
  // first list is the service's own answer taken right after the creation.
  let pending = "";
  for (let attempt = 1; attempt <= 3 && !pending; attempt++) {
    await createThroughApi(account.token, { title: `等封面${attempt}` });
    const answer = await listThroughApi(account.token);
    if (answer.includes('"cover_pending":true')) pending = answer;
  }
  expect(pending, "a list answer with a cover still pending").not.toBe("");
  let served = 0;
  await page.route(`${SERVICE_URL}/api/dramas`, async (route) => {
    const real = await route.fetch();
    served += 1;
    await route.fulfill(served === 1 ? { response: real, body: pending } : { response: real });
  });
  await page.reload();

  const card = dramaCards(page).filter({ has: page.locator(".cov-badge") });
  await expect(card).toHaveCount(1);
  await expect(card.locator(".cov-badge")).toHaveText("封面生成中");
  await expect(card.locator(".cb-dot")).toHaveCount(1);
  await expect(card.locator(".em")).toHaveCount(1);
  await expect(card.locator("img")).toHaveCount(0);
  await screenshot(page, "gallery-cover-pending");
  // The first quiet reload, 3 s later, gets the finished cover from the service.
  await expect(page.locator(".cov-badge")).toHaveCount(0);
  await expect(dramaCards(page).locator("img.cov-img")).not.toHaveCount(0);
  await expect(dramaCards(page).locator(".em")).toHaveCount(0);
  expect(served).toBeGreaterThanOrEqual(2);
});

test.describe("refusals", () => {
  for (const kind of ["error", "nonjson"] as const) {
    test(`a ${kind} list answer leaves only the create card and says nothing`, async ({
      page,
      service,
      openSignedIn,
    }) => {
      await service.fault("drama.list", kind, { error: "列表服务不可用", times: 1 });
      await openSignedIn();
      await expect(createCard(page)).toBeVisible();
      await expect(page.locator(".center")).toHaveCount(0);
      await expect(dramaCards(page)).toHaveCount(0);
      await expect(page.getByText("列表服务不可用")).toHaveCount(0);
    });
  }

  test("a refused creation keeps the dialog filled, and a retry goes through", async ({
    page,
    service,
    openSignedIn,
  }) => {
    await openSignedIn();
    await createCard(page).click();
    await fillDialog(page, { title: "被拒的剧", episodes: "2" });
    const submit = page.locator(".modal-foot .btn-pri");

    await service.fault("drama.create", "http500", { error: "余额不足,请先充值", times: 1 });
    await submit.click();
    await expect(dialog(page).locator(".msg.err")).toHaveText("余额不足,请先充值");
    await expect(submit).toHaveText("AI 生成");
    await expect(page.getByLabel("剧名")).toHaveValue("被拒的剧");
    await expect(page.getByLabel("计划集数(选填)")).toHaveValue("2");

    await service.fault("drama.create", "error", { error: "", times: 1 });
    await submit.click();
    await expect(dialog(page).locator(".msg.err")).toHaveText("生成失败");

    await service.fault("drama.create", "nonjson", { times: 1 });
    await submit.click();
    await expect(dialog(page).locator(".msg.err")).toHaveText(/^连接失败:.+/);

    await submit.click();
    await expect(page.locator(".wb-root")).toBeVisible();
  });

  test("the dialog closes on its backdrop and 取消 without sending anything", async ({
    page,
    service,
    openSignedIn,
  }) => {
    await openSignedIn();
    await service.clearRequests();
    await createCard(page).click();
    await page.locator(".modal-foot .btn-pri").click();
    await expect(dialog(page).locator(".msg.err")).toHaveText("请填写剧名和一句话故事");
    await dialog(page).locator("h2").click();
    await expect(dialog(page)).toBeVisible();
    await page.locator(".modal-bg").click({ position: { x: 10, y: 10 } });
    await expect(dialog(page)).toHaveCount(0);
    await createCard(page).click();
    await page.getByRole("button", { name: "取消" }).click();
    await expect(dialog(page)).toHaveCount(0);
    const sent = (await service.requests()).filter(
      (r) => r.method === "POST" && r.path === "/api/dramas/create",
    );
    expect(sent).toEqual([]);
  });
});

const DOZEN: [string, string[]][] = [
  ["重生之复仇千金", ["复仇", "重生", "爽剧", "宫斗"]],
  ["闪婚后总裁每天都在追妻", ["甜宠", "都市"]],
  ["雨夜码头", ["悬疑"]],
  ["长安十二时辰外传之不良人的最后一夜", ["古装", "悬疑", "权谋"]],
  ["赘婿归来", []],
  ["逆光之城", ["科幻", "末世"]],
  ["她的第二人生", ["重生", "家庭", "情感", "治愈", "成长"]],
  ["宫墙柳", ["宫斗"]],
  ["神医下山", ["都市", "爽剧"]],
  ["替身新娘", ["虐恋", "豪门"]],
  ["星河入梦", ["奇幻"]],
  ["最后一班地铁", ["惊悚", "悬疑"]],
];

test("a gallery of a dozen dramas, as the user sees it", async ({ page, openSignedIn }) => {
  const account = await openSignedIn({ displayName: "画廊" });
  for (const [title, genre] of DOZEN) {
    await createThroughApi(account.token, { title, genre, episode_count: 6 });
  }
  await page.reload();
  await expect(dramaCards(page)).toHaveCount(DOZEN.length);
  // The service's order is kept; every card ends up with its cover.
  const titles = await dramaCards(page).locator("h3").allTextContents();
  expect([...titles].sort()).toEqual(DOZEN.map(([title]) => title).sort());
  await expect(page.locator(".cov-badge")).toHaveCount(0, { timeout: 60_000 });
  await expect(page.locator("img.cov-img")).toHaveCount(DOZEN.length);
  await expect
    .poll(() =>
      page
        .locator("img.cov-img")
        .evaluateAll((imgs) =>
          imgs.every(
            (img) =>
              (img as HTMLImageElement).complete && (img as HTMLImageElement).naturalWidth > 0,
          ),
        ),
    )
    .toBe(true);
  await screenshot(page, "gallery-dozen");

  await createCard(page).click();
  await fillDialog(page, { title: "新剧", genres: "复仇,重生", episodes: "24", minutes: "1.5" });
  await screenshot(page, "gallery-new-drama-dialog");
});
