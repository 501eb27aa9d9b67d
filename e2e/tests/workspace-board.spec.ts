import { expect, screenshot, test } from "../fixtures";
import {
  createDramaWithShots,
  imageLoaded,
  openDrama,
  shownBalance,
} from "./workspace-board-drama";

// A shot image is polled every 8 s; the service finishes it well within one period.
const IMAGE_WAIT = { timeout: 30_000 };

test("one shot's first frame: spinner, dock entry, image and a lower balance", async ({
  page,
  openSignedIn,
}) => {
  const account = await openSignedIn({ balanceYuan: 20 });
  const drama = await createDramaWithShots(account.token, "雨夜画师");
  const shotCount = drama.episodes![0].shots!.length;
  await openDrama(page, "雨夜画师");

  await page.locator(".wh .tab", { hasText: "分镜板" }).click();
  const cards = page.locator(".board .card");
  await cards.nth(1).click();
  await expect(cards.nth(1)).toHaveClass(/\bsel\b/);
  await expect(page.locator(".insp .ih h3")).toHaveText("镜头 2");
  await screenshot(page, "workspace-board");

  const before = await shownBalance(page);
  await page.getByRole("button", { name: "✨ 生成首帧 · ¥0.32" }).click();

  await expect(cards.nth(1).locator(".gen-ov .spin")).toBeVisible();
  await expect(page.locator(".insp .pv-gen")).toContainText("AI 出图中…");
  await expect(page.getByRole("button", { name: "出图中…" })).toBeDisabled();
  await expect(page.locator(".dock")).toHaveClass(/\bopen\b/);
  const entry = page.locator(".dock .job").first();
  await expect(entry).toHaveClass(/\brun\b/);
  await expect(entry.locator(".jt")).toHaveText("镜头 2 — 分镜图");

  await expect(entry).toHaveClass(/\bdone\b/, IMAGE_WAIT);
  await expect.poll(() => imageLoaded(page, ".board .card.sel .thumb img")).toBe(true);
  await expect.poll(() => imageLoaded(page, ".insp .shot-preview img")).toBe(true);
  await expect(page.getByRole("button", { name: "重新生成首帧 · ¥0.32" })).toBeEnabled();
  await expect.poll(() => shownBalance(page)).toBeCloseTo(before - 0.32, 2);
  await screenshot(page, "workspace-inspector");

  await page.locator(".wh .tab", { hasText: "视频片段" }).click();
  const segments = page.locator(".vseg");
  await expect(segments).toHaveCount(shotCount);
  await expect(segments.nth(1).getByRole("button", { name: "🎬 生成片段" })).toBeEnabled();
  await expect(segments.nth(0).getByRole("button", { name: "🎬 生成片段" })).toBeDisabled();
  await screenshot(page, "workspace-video");
});

test("一键出图 starts every missing image at once and follows each poll", async ({
  page,
  openSignedIn,
  service,
}) => {
  const account = await openSignedIn({ balanceYuan: 20 });
  const drama = await createDramaWithShots(account.token, "一键出图剧");
  const shots = drama.episodes![0].shots!;
  await openDrama(page, "一键出图剧");
  await service.clearRequests();

  await page.locator(".top").getByRole("button", { name: "✨ 一键出图" }).click();
  await expect(page.locator(".wh .tab.on")).toContainText("分镜板");
  await expect(page.locator(".board .card .gen-ov")).toHaveCount(shots.length);
  const jobs = page.locator(".dock.open .job");
  await expect(jobs.locator(".jt").first()).toHaveText(
    `镜头 ${shots[shots.length - 1].shot_no} — 分镜图`,
  );

  const imageJobs = page.locator(".dock .job", { hasText: "分镜图" });
  await expect(imageJobs.and(page.locator(".done"))).toHaveCount(shots.length, IMAGE_WAIT);
  await expect(page.locator(".board .card .thumb img")).toHaveCount(shots.length);
  const polled = new Set(
    (await service.requests())
      .filter((r) => r.method === "GET" && /^\/api\/dramas\/shots\/[^/]+\/image$/.test(r.path))
      .map((r) => r.path),
  );
  expect(polled.size).toBe(shots.length);
  const started = (await service.requests()).filter(
    (r) => r.method === "POST" && r.path.includes("/image"),
  );
  expect(started).toEqual([]);
});

test("a refusal for lack of balance shows the service's message and starts nothing", async ({
  page,
  openSignedIn,
  service,
}) => {
  const account = await openSignedIn({ balanceYuan: 20 });
  await createDramaWithShots(account.token, "没钱的剧");
  await service.setBalance(account.email, 0);
  await openDrama(page, "没钱的剧");

  const nextMessage = () =>
    new Promise<string>((resolve) =>
      page.once("dialog", (dialog) => {
        resolve(dialog.message());
        void dialog.accept();
      }),
    );
  let message = nextMessage();
  await page.locator(".top").getByRole("button", { name: "✨ 一键出图" }).click();
  expect(await message).toContain("余额不足");
  await expect(page.locator(".board .card .gen-ov")).toHaveCount(0);
  await expect(page.locator(".dock")).not.toHaveClass(/\bopen\b/);

  // One shot: refused as well, shown failed rather than spinning on.
  message = nextMessage();
  await page.getByRole("button", { name: "✨ 生成首帧 · ¥0.32" }).click();
  expect(await message).toContain("余额不足");
  await expect(page.locator(".dock.open .job").first()).toHaveClass(/\bfail\b/);
  await expect(page.locator(".board .card").first().locator(".thumb-empty")).toBeVisible();
  await expect(page.getByRole("button", { name: "✨ 生成首帧 · ¥0.32" })).toBeEnabled();
});

test("an image address that does not load shows the placeholder, not a broken image", async ({
  page,
  openSignedIn,
}) => {
  const account = await openSignedIn({ balanceYuan: 20 });
  await createDramaWithShots(account.token, "坏图剧");
  await page.route("**/media/**", (route) => route.abort());
  await openDrama(page, "坏图剧");

  await page.locator(".wh .tab", { hasText: "分镜板" }).click();
  await page.getByRole("button", { name: "✨ 生成首帧 · ¥0.32" }).click();
  await expect(page.locator(".dock .job").first()).toHaveClass(/\bdone\b/, IMAGE_WAIT);
  const first = page.locator(".board .card").first();
  await expect(first.locator(".thumb-empty")).toBeVisible();
  await expect(first.locator("img")).toHaveCount(0);
  await expect(page.locator(".insp .shot-preview .pv-empty")).toBeVisible();
  await expect(page.locator(".insp .schip")).toHaveText("● 已出图");
});
