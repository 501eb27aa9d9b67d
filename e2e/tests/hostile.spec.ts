// Hostile content: every text the service sends is filled with markup and
// script payloads, and every image address is a javascript: or data: URL. The
// service is scripted (page.route), so each screen gets exactly these answers.
// The payloads call a canary the test exposes; the test also watches dialogs,
// navigations and requests, and checks the document for injected elements and
// inline handlers after each screen.
import type { Page, Route } from "@playwright/test";
import { APP_URL, SERVICE_URL, TOKEN_KEY, expect, screenshot, seedToken, test } from "../fixtures";

const PAYLOADS = [
  `\u202e倒序\u200b零宽\u200d\ufeff`,
  `<img src=x onerror="__pwned('img')">`,
  `<script>__pwned('script')</script>`,
  `"><svg onload=__pwned('svg')>`,
  `'><iframe src="javascript:__pwned('iframe')"></iframe>`,
  `</style></title></textarea><img src=x onerror=__pwned('close')>`,
  `<a href="javascript:__pwned('link')">链接</a>`,
  `javascript:__pwned('text')`,
  `{{constructor.constructor('__pwned("template")')()}}`,
].join(" ");

/** A field's text: a label the test can find, then every payload. */
const hostile = (label: string) => `${label}${PAYLOADS}`;
const LONG = "长".repeat(20_000);

const SCRIPT_IMAGE = "javascript:__pwned('src')";
const DATA_IMAGE =
  "data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg' onload='top.__pwned(1)'></svg>";

const shot = (n: number, image: string) => ({
  shot_id: `s${n}`,
  shot_no: n,
  status: hostile("状态"),
  image,
  dialogue: hostile(`台词${n}：`),
  scene: hostile("场景"),
  duration_sec: 4,
  camera: hostile("运镜"),
  visual_prompt: hostile("画面描述"),
});

const WORLD = [
  `# ${hostile("世界标题")}`,
  `### ${hostile("小节")}`,
  `**${hostile("人物甲")} / ${hostile("身份")}**`,
  hostile("人物描述"),
  "",
  `${hostile("段落")}**${hostile("粗体")}**`,
].join("\n");

const SCRIPT = [
  `第1场 ${hostile("场景行")}`,
  `旁白：${hostile("旁白行")}`,
  `（${hostile("动作行")}）`,
  `林晚：${hostile("对白行")}`,
  hostile("普通行"),
].join("\n");

const DRAMA = {
  id: "d1",
  title: hostile("剧名"),
  logline: hostile("故事") + LONG,
  genre: [hostile("类型")],
  style_prompt: WORLD,
  status: hostile("项目状态"),
  episode_count: 1,
  cover_url: SCRIPT_IMAGE,
  cover_pending: false,
  episodes: [
    {
      id: "e1",
      episode_no: 1,
      title: hostile("集名"),
      status: "review",
      has_script: true,
      shots: [shot(1, SCRIPT_IMAGE), shot(2, DATA_IMAGE), shot(3, "")],
    },
  ],
  jobs: [{ id: "j1", title: hostile("任务"), state: "done", cost: hostile("费用") }],
};

const CHARACTERS = [1, 2].map((n) => ({
  id: `c${n}`,
  name: hostile(`角色${n}`),
  role_type: hostile("角色类型"),
  age: hostile("年龄"),
  appearance_prompt: hostile("外貌"),
  voice: hostile("声音"),
  image: n === 1 ? SCRIPT_IMAGE : DATA_IMAGE,
}));

/** The scripted service: answers by method and path; anything else is refused. */
const ANSWERS: Record<string, object> = {
  "GET /api/platform/balance": { ok: true, display_name: hostile("昵称"), balance_yuan: 12.5 },
  "GET /api/platform/settings": {
    ok: true,
    video_channels: [{ id: hostile("渠道号"), label: hostile("渠道"), is_default: true }],
    profile: {
      email: hostile("邮箱"),
      display_name: hostile("昵称"),
      balance_yuan: hostile("余额"),
    },
    settings: {
      video: { channel_id: hostile("渠道号"), ratio: hostile("比例"), resolution: "720p" },
      image: { style: hostile("风格"), quality: hostile("质量") },
    },
  },
  "GET /api/dramas": {
    ok: true,
    dramas: [DRAMA, { ...DRAMA, id: "d2", title: hostile("第二部"), cover_url: DATA_IMAGE }],
  },
  "GET /api/dramas/d1": { ok: true, drama: DRAMA },
  "GET /api/dramas/episodes/e1/script": { ok: true, script: SCRIPT },
  "GET /api/dramas/d1/characters": { ok: true, characters: CHARACTERS },
  "GET /api/dramas/shots/s1/image": { ok: true, status: "done", image: SCRIPT_IMAGE },
  "GET /api/dramas/characters/c1/image": { ok: true, status: "done", image: DATA_IMAGE },
};
const REFUSAL = hostile("拒绝");

const CORS = {
  "access-control-allow-origin": "*",
  "access-control-allow-headers": "authorization, content-type",
  "access-control-allow-methods": "GET, POST",
};

async function answer(route: Route): Promise<void> {
  const request = route.request();
  if (request.method() === "OPTIONS") return route.fulfill({ status: 204, headers: CORS });
  const key = `${request.method()} ${new URL(request.url()).pathname}`;
  const body = ANSWERS[key] ?? { ok: false, error: REFUSAL };
  await route.fulfill({
    status: 200,
    headers: { ...CORS, "content-type": "application/json" },
    body: JSON.stringify(body),
  });
}

interface Watch {
  canary: string[];
  dialogs: string[];
  navigations: string[];
  strayRequests: string[];
}

async function watch(page: Page): Promise<Watch> {
  const seen: Watch = { canary: [], dialogs: [], navigations: [], strayRequests: [] };
  await page.exposeFunction("__pwned", (tag: unknown) => seen.canary.push(String(tag)));
  page.on("dialog", (dialog) => {
    seen.dialogs.push(dialog.message());
    void dialog.accept();
  });
  page.on("framenavigated", (frame) => {
    if (frame === page.mainFrame()) seen.navigations.push(frame.url());
  });
  page.on("request", (request) => {
    // An image with a javascript: source shows up as a request that never
    // runs (the canary would say); network requests must stay with the app.
    const url = request.url();
    if (!/^https?:/.test(url)) return;
    if (!url.startsWith(APP_URL) && !url.startsWith(SERVICE_URL)) seen.strayRequests.push(url);
    else if (new URL(url).pathname === "/x") seen.strayRequests.push(url);
  });
  return seen;
}

/** Elements and attributes a payload would leave behind had it become markup. */
async function injected(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const found: string[] = [];
    for (const element of Array.from(document.querySelectorAll("*"))) {
      const tag = element.tagName.toLowerCase();
      if (tag === "iframe" || tag === "a" || (tag === "script" && element.closest("body"))) {
        found.push(tag);
      }
      if (tag === "img" && element.getAttribute("src") === "x") found.push("img src=x");
      for (const attribute of Array.from(element.attributes)) {
        if (attribute.name.startsWith("on")) found.push(`${tag} ${attribute.name}`);
        // An image never runs a javascript: source; a link or a frame would.
        const runs = attribute.name !== "value" && !(tag === "img" && attribute.name === "src");
        if (runs && /^\s*javascript:/i.test(attribute.value)) {
          found.push(`${tag} ${attribute.name}=${attribute.value.slice(0, 40)}`);
        }
      }
    }
    return found;
  });
}

test("markup and script in every answer render as text and run nothing", async ({ page }) => {
  test.setTimeout(120_000);
  const seen = await watch(page);
  await page.route(`${SERVICE_URL}/**`, answer);
  await page.addInitScript(seedToken, { key: TOKEN_KEY, token: "hostile-session" });

  const clean = async (screen: string) => {
    await expect
      .poll(() => injected(page), { message: `injected markup on ${screen}` })
      .toEqual([]);
    expect(seen.canary, screen).toEqual([]);
  };
  // Text as shown: each payload must be there, character for character (the
  // first `length` characters where the screen shortens the text).
  const showsText = async (selector: string, label: string, length = Infinity) => {
    const texts = await page.locator(selector).allTextContents();
    expect(texts.join("\n"), selector).toContain(hostile(label).slice(0, length));
  };

  // Gallery: titles, genres, nickname; both cover addresses.
  await page.goto("/");
  await expect(page.locator(".top")).toBeVisible();
  await expect(page.locator(".dcard h3").first()).toBeVisible();
  await showsText(".dcard h3", "剧名");
  await showsText(".dcard h3", "第二部");
  await showsText(".dcard .tag", "类型");
  await clean("gallery");
  await screenshot(page, "hostile-gallery");

  // New-drama dialog: the service's refusal in the form's message box.
  await page.locator(".dcard.new").click();
  await page.locator(".modal input").first().fill(hostile("输入"));
  await page.locator(".modal textarea").first().fill(hostile("输入"));
  await page.locator(".modal-foot .btn-pri").click();
  await expect(page.locator(".modal .msg.err")).toBeVisible();
  await showsText(".modal .msg.err", "拒绝");
  await clean("new-drama dialog");
  await page.getByRole("button", { name: "取消" }).click();

  // Settings: profile and preferences in fields, a refused save in an alert.
  await page.getByTitle("设置").click();
  await expect(page.locator(".modal")).toContainText("个人资料");
  const values = await page
    .locator(".modal input, .modal select")
    .evaluateAll((fields) => fields.map((f) => (f as HTMLInputElement).value));
  expect(values).toContain(hostile("邮箱"));
  expect(values).toContain(hostile("风格"));
  await showsText(".modal option", "渠道");
  await clean("settings dialog");
  await screenshot(page, "hostile-settings");
  await page.getByRole("button", { name: "保存" }).click();
  await expect.poll(() => seen.dialogs.length).toBe(1);
  await page.getByRole("button", { name: "取消" }).click();
  await expect(page.locator(".modal")).toHaveCount(0);

  // Workspace, world view and project summary. The long title in the top bar
  // wraps over the tab row, so clicks are dispatched to their targets rather
  // than aimed at a point of the screen.
  await page.locator(".dcard h3").first().dispatchEvent("click");
  await expect(page.locator(".wb-root .wh")).toBeVisible();
  await expect(page.locator(".bible-doc")).toBeVisible();
  await showsText(".swrap .dh-title", "剧名");
  await showsText(".bible-doc .bd-h1", "世界标题");
  // A person header is split at each "/", the closing tags' too.
  const head = (await page.locator(".bible-doc .bp-head").first().textContent()) ?? "";
  expect(head).toContain(`人物甲`);
  expect(head).toContain(`<img src=x onerror="__pwned('img')"> <script>__pwned('script')<`);
  await showsText(".bible-doc .bp-desc", "人物描述");
  await showsText(".bible-doc .bd-p", "粗体");
  await showsText(".dh-tags .dh-tag", "类型");
  await showsText(".ep-row", "集名");
  await clean("world view");
  await screenshot(page, "hostile-world");

  // Script view and its inspector.
  await page.locator(".wh .tab", { hasText: "剧本" }).dispatchEvent("click");
  await expect(page.locator(".script-doc .sl").first()).toBeVisible();
  for (const label of ["场景行", "旁白行", "动作行", "对白行", "普通行"]) {
    await showsText(".script-doc .sl-txt", label);
  }
  await clean("script view");

  // Storyboard: shot cards, then each shot in the inspector.
  await page.locator(".wh .tab", { hasText: "分镜板" }).dispatchEvent("click");
  const cards = page.locator(".board .card");
  await expect(cards).toHaveCount(3);
  for (let n = 0; n < 3; n++) {
    await cards.nth(n).dispatchEvent("click");
    await expect(page.locator(".insp .ih h3")).toHaveText(`镜头 ${n + 1}`);
    await showsText(".insp", `台词${n + 1}：`);
    await showsText(".insp", "画面描述");
    await showsText(".insp .ins-stat", "运镜");
  }
  await clean("storyboard");
  await screenshot(page, "hostile-board");

  // A refused first frame: the refusal in an alert, the dock with job titles.
  await page.getByRole("button", { name: /生成首帧/ }).dispatchEvent("click");
  await expect.poll(() => seen.dialogs.length).toBe(2);
  await expect(page.locator(".dock .job").first()).toBeVisible();
  await showsText(".dock .jt", "任务");
  await clean("task dock");

  // Characters: cards and inspector.
  await page.locator(".wh .tab", { hasText: "人物" }).dispatchEvent("click");
  await expect(page.locator(".ppl .pc")).toHaveCount(2);
  await showsText(".ppl .pc h4", "角色1");
  await page.locator(".ppl .pc").nth(1).dispatchEvent("click");
  await showsText(".insp .ih h3", "角色2");
  await showsText(".insp", "外貌");
  await clean("people view");
  await screenshot(page, "hostile-people");

  // Video segments.
  await page.locator(".wh .tab", { hasText: "视频片段" }).dispatchEvent("click");
  await expect(page.locator(".vseg")).toHaveCount(3);
  await showsText(".vseg", "台词1：", 20);
  await clean("video segments");

  // Command palette: a query that finds a shot by its hostile line.
  await page.locator(".kbar").dispatchEvent("click");
  await page.locator(".cmdk input").fill("台词2");
  await showsText(".cmdk .ci", "台词2：", 16);
  await clean("command palette");
  await screenshot(page, "hostile-palette");
  await page.locator(".cmdk input").press("Escape");

  // Nothing ran, nothing left the app, every dialog was one of the two refusals.
  expect(seen.canary).toEqual([]);
  expect(seen.strayRequests).toEqual([]);
  expect(seen.navigations.every((url) => url.startsWith(APP_URL))).toBe(true);
  expect(seen.dialogs).toEqual([REFUSAL, REFUSAL]);
});
