// Under automation the page's alert/confirm stay WebKit's own, so that WebDriver's alert
// commands can read and answer them (the program's own dialogs are tested in shell/tests).
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { after, before, test } from "node:test";
import { Driver, freshHome, waitFor } from "./webdriver.mjs";

const binary = process.env.PLOTLOOM_BINARY;
assert.ok(binary, "run through scripts/test-window");

const { home, env } = freshHome("plotloom-dialogs-");
let driver;
let session;

before(async () => {
  driver = await Driver.start(env);
  session = await driver.newSession(binary);
  await waitFor(
    () => session.execute("return document.documentElement.dataset.fixture === 'ready'"),
    {
      what: "the entry page's script",
    },
  );
});

after(async () => {
  await session?.delete().catch(() => {});
  await driver?.stop();
  rmSync(home, { recursive: true, force: true });
});

test("WebDriver reads and answers the page's alert and confirm", async () => {
  await session.execute(`setTimeout(() => {
    alert("保存失败");
    document.title = "confirm:" + confirm("确定删除?");
  }, 0)`);
  const text = (what) =>
    waitFor(() => session.request("GET", "/alert/text"), { what, timeoutMs: 10000 });
  assert.equal(await text("the alert"), "保存失败");
  await session.request("POST", "/alert/accept", {});
  assert.equal(await text("the confirm"), "确定删除?");
  await session.request("POST", "/alert/dismiss", {});
  await waitFor(async () => (await session.execute("return document.title")) === "confirm:false", {
    what: "the confirm's answer",
  });
});
