// Requests that fail or never end, in the real window (the desktop engine, whose handling of a
// broken body differs from Chromium's): each failure is said in the page within its wait, and
// the page comes back without a restart. The waits are the page's real ones (15 s for an
// answer, 40 s for a drama's body), so this file takes about a minute and a half. Screenshots of
// each state go to e2e/artifacts/window/network-*.png. Run by scripts/test-look.
import assert from "node:assert/strict";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { startService } from "../service.mjs";
import { Driver, freshHome, waitFor } from "../webdriver.mjs";
import { PAGE_HELPERS } from "../look/screens.mjs";

const binary = process.env.PLOTLOOM_BINARY;
const servicePort = process.env.LOOK_SERVICE_PORT;
assert.ok(binary && servicePort, "run through scripts/test-look");

const here = dirname(fileURLToPath(import.meta.url));
const artifacts = join(here, "..", "..", "artifacts", "window");

describe("failures said and recovered in the real window", { timeout: 600000 }, () => {
  const { home, env } = freshHome("plotloom-network-");
  let service;
  let driver;
  let session;

  const run = (body) => session.execute(PAGE_HELPERS + body);
  /** Waits for `body` (page-side, with the look suite's helpers) to answer something truthy. */
  const until = (body, what, timeoutMs = 30000) =>
    waitFor(
      async () => {
        const value = await run(body);
        if (!value) throw new Error(`not yet: ${what}`);
        return value;
      },
      { what, timeoutMs },
    );
  const fault = (op, kind, extra = {}) =>
    service.call("POST", "/__dev/faults", { op, kind, ...extra });
  const clearFaults = () => service.call("DELETE", "/__dev/faults");
  async function screenshot(name) {
    const png = await session.screenshot();
    writeFileSync(join(artifacts, `network-${name}.png`), Buffer.from(png, "base64"));
  }
  const text = (selector) => run(`return $(${JSON.stringify(selector)})?.textContent ?? null`);

  let account;

  before(async () => {
    mkdirSync(artifacts, { recursive: true });
    service = await startService(servicePort);
    account = { email: `net-${process.pid}@example.com`, password: "secret123" };
    const made = await service.call("POST", "/__dev/accounts", {
      ...account,
      display_name: "网测",
    });
    assert.equal(made.ok, true);
    const created = await service.call(
      "POST",
      "/api/dramas/create",
      { title: "断线测试剧", logline: "一句话", episode_count: 1 },
      made.token,
    );
    assert.equal(created.ok, true);
    driver = await Driver.start(env);
    session = await driver.newSession(binary);
    await session.request("POST", "/window/rect", { width: 1440, height: 900 });
  });

  after(async () => {
    await session?.delete().catch(() => {});
    await driver?.stop();
    service?.child.kill();
    rmSync(home, { recursive: true, force: true });
  });

  test("a sign-in that never answers is said after 15 s; the button works again", async () => {
    await until("return $('.lg-btn')", "the sign-in screen");
    await fault("auth.login", "delay", { ms: 600000, times: 1 });
    await run(`type($('input[type=email]'), ${JSON.stringify(account.email)});
      type($('input[type=password]'), ${JSON.stringify(account.password)});
      return click($('.lg-btn'));`);
    await until("return $('.lg-btn')?.textContent === '登录中…'", "signing in");
    const started = Date.now();
    await until("return $('.lg-msg.err')", "the hung sign-in's message", 25000);
    assert.ok(Date.now() - started < 20000, "said within the wait");
    assert.equal(await text(".lg-msg.err"), "连接失败:服务 15 秒内没有回应");
    assert.equal(await text(".lg-btn"), "登录");
    assert.equal(await run("return $('input[type=email]').value"), account.email);
    await screenshot("signin-hung");
  });

  test("a sign-in answered by a portal's page says so in Chinese", async () => {
    await fault("auth.login", "nonjson", { times: 1 });
    await run("return click($('.lg-btn'))");
    await until(
      "return $('.lg-msg.err')?.textContent.includes('收到的不是服务的应答')",
      "the portal's page said",
    );
    assert.doesNotMatch(await text(".lg-msg.err"), /[A-Za-z]/);
  });

  test("the balance and the list unreached after sign-in: said in place, back by itself", async () => {
    await fault("auth.balance", "nonjson");
    await fault("drama.list", "nonjson");
    await run("return click($('.lg-btn'))");
    await until("return $('.projects-page .load-fail')", "the list's failure in place");
    assert.equal(
      await text(".load-fail [role=alert]"),
      "作品列表没有加载出来:收到的不是服务的应答(网络可能需要先登录,或代理出了错)",
    );
    await until("return $('.top .net-off')", "the top bar's notice");
    assert.equal(await text(".top .net-off"), "⚠ 连不上服务 · 重试");
    await screenshot("gallery-unreached");
    await clearFaults();
    // The first automatic attempt comes 5 s after the failure.
    await until("return byText('.dcard h3', '断线测试剧')", "the list back by itself", 20000);
    await until("return $('.top .bal')", "the balance back by itself", 20000);
    assert.equal(await run("return !!$('.top .net-off')"), false);
  });

  test("a start-up with the service gone keeps the session, says so, and comes back", async () => {
    await fault("auth.balance", "reset");
    await fault("drama.list", "reset");
    await run("location.reload(); return true;");
    await until(
      "return $('.top .net-off') && $('.projects-page .load-fail')",
      "the frame unreached",
    );
    assert.equal(await run("return !!$('.lg')"), false, "still signed in");
    assert.match(await text(".load-fail [role=alert]"), /^作品列表没有加载出来:连不上服务/);
    await screenshot("startup-unreached");
    await clearFaults();
    await until(
      "return byText('.dcard h3', '断线测试剧') && $('.top .bal')",
      "back by itself",
      20000,
    );
  });

  test("a drama whose answer is cut mid-body is said, not 剧不存在, and opens on 重试", async () => {
    await fault("drama.get", "cut");
    await run("return click(byText('.dcard', '断线测试剧'))");
    const started = Date.now();
    // The desktop engine may never settle a body cut by a reset: the page's 40 s wait ends it.
    await until("return $('.wb-root .load-fail')", "the cut drama's failure", 70000);
    assert.ok(Date.now() - started < 60000, "said within the wait");
    assert.equal(await text(".load-fail [role=alert]"), "这部剧没有打开:连接中途断了,应答没有收完");
    assert.equal(await run("return document.body.textContent.includes('剧不存在')"), false);
    await screenshot("drama-cut");
    await clearFaults();
    await run("return click(byText('.load-fail button', '重试'))");
    await until("return $('.wb-root .wh')", "the drama open after 重试");
    await screenshot("drama-recovered");
  });

  test("a drama whose body stops coming is given up at its wait and opens on focus", async () => {
    await run("return click($('.brand'))");
    await until("return byText('.dcard h3', '断线测试剧')", "the gallery");
    await fault("drama.get", "stall");
    await run("return click(byText('.dcard', '断线测试剧'))");
    const started = Date.now();
    await until("return $('.wb-root .load-fail')", "the stalled drama's failure", 70000);
    assert.ok(Date.now() - started < 60000, "said within the wait");
    assert.equal(await text(".load-fail [role=alert]"), "这部剧没有打开:连接中途断了,应答没有收完");
    await clearFaults();
    await run("window.dispatchEvent(new Event('focus')); return true;");
    await until("return $('.wb-root .wh')", "the drama open once the window has the focus");
  });
});
