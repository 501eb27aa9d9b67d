// The network people really have, in the real window: the local service behind TLS and a
// relay, made to fail the ways networks fail. In every case the person is told, within the
// page's own wait, which thing did not happen and why, the control can be used again, and
// once the service behaves the work goes on without a restart. Run by scripts/test-field.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, afterEach, before, describe, test } from "node:test";
import { waitFor } from "../webdriver.mjs";
import { startField } from "./rig.mjs";
import { DRAMA_BODY_WAIT_MS, SAYS, WAIT_MS } from "./messages.mjs";

const binary = process.env.PLOTLOOM_BINARY;
const apiPort = Number(process.env.FIELD_API_PORT);
assert.ok(binary && apiPort, "run through scripts/test-field");

const artifacts = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "artifacts", "field");

// Paths of the service's API, as the front sees them.
const LOGIN = /^\/api\/platform\/login$/;
const LIST = /^\/api\/dramas(\?.*)?$/;
const DRAMA = /^\/api\/dramas\/\d+(\?.*)?$/;
const SCRIPT = /^\/api\/dramas\/episodes\/\d+\/script$/;
const SHOT_IMAGE = /^\/api\/dramas\/shots\/\d+\/image$/;

describe("every wait ends, every failure is said, everything recovers", { timeout: 900000 }, () => {
  let field;
  let serial = 0;
  const fresh = () => `field-${process.pid}-${(serial += 1)}@example.com`;

  // A signed-in person with one small finished drama; answers the account and the drama.
  async function personWithDrama() {
    const who = await field.account(fresh());
    const id = await field.drama(who.email, 2, 2);
    return { ...who, dramaId: id };
  }

  const inGallery = (win) =>
    win.until("return $('.projects-page .dcard:not(.new)')", "the gallery's cards");

  async function openDrama(win) {
    await inGallery(win);
    await win.click(".projects-page .dcard:not(.new)");
    await win.until("return byText('.tab', '剧本')", "the workspace");
  }

  async function signInForm(win, who) {
    await win.until("return $('.lg-fld input[type=email]')", "the sign-in form");
    await win.run(
      `type($('.lg-fld input[type=email]'), arguments[0]);
       type($('.lg-fld input[placeholder="登录密码"]'), arguments[1]);
       return true;`,
      who.email,
      who.password,
    );
  }

  // The message that says `kind` shows within the page's wait, counted from `since`.
  // The margin covers a window's start and the test's own polling.
  async function saysWithinWait(win, kind, since, where, waitMs = WAIT_MS) {
    // The page says some failures in an alert dialog: its text counts as the page's.
    const heard = [];
    const found = await waitFor(
      async () => {
        const alerted = await win.takeAlert();
        if (alerted !== undefined) heard.push(alerted);
        const seen = [...heard, await win.run("return text()")].join("\n");
        return SAYS[kind].some((w) => seen.includes(w)) && seen;
      },
      {
        what: `${where}: a message saying ${SAYS[kind].join(" or ")}`,
        timeoutMs: waitMs + 8000,
        intervalMs: 100,
      },
    );
    const took = Date.now() - since;
    assert.ok(took <= waitMs + 8000, `${where} was said after ${took} ms`);
    return found;
  }

  before(async () => {
    mkdirSync(artifacts, { recursive: true });
    field = await startField({ binary, apiPort });
  });
  after(async () => field?.close());
  afterEach(() => field.heal());

  // One row per way a request can fail to end: what is done, what the front does to it, what
  // the person must read, and how the work goes on once the service behaves.
  const CASES = [
    {
      name: "a sign-in that never answers",
      async begin() {
        const who = await field.account(fresh());
        const win = await field.open();
        await signInForm(win, who);
        return { win, who };
      },
      fault: () => field.front.fail("hang", LOGIN, { method: "POST", times: 1 }),
      act: ({ win }) => win.click(".lg-btn", "登录"),
      says: "noAnswer",
      async usable({ win }) {
        await win.until(
          "return !$('.lg-btn').disabled && $('.lg-btn').textContent === '登录'",
          "登录 enabled",
        );
        // What was typed is still there.
        assert.ok(await win.run("return $('.lg-fld input[type=email]').value.length > 0"));
      },
      async recover({ win }) {
        await win.click(".lg-btn", "登录");
        await win.until("return $('.projects-page')", "the gallery after signing in again");
      },
    },
    {
      name: "a gallery list that stops halfway through its body",
      async begin() {
        const who = await personWithDrama();
        return { who };
      },
      fault: () => field.front.fail("stall", LIST, { method: "GET", times: 1 }),
      act: async (run) => {
        run.win = await field.open({ token: run.who.token });
      },
      says: "broken",
      usable: ({ win }) => win.until("return byText('button', '重试')", "重试 in the gallery"),
      recover: async ({ win }) => {
        await win.click("button", "重试");
        await inGallery(win);
      },
    },
    {
      name: "a screenplay save that never answers",
      async begin() {
        const who = await personWithDrama();
        const win = await field.open({ token: who.token });
        await openDrama(win);
        await win.click(".tab", "剧本");
        await win.until(
          "return $('textarea.script-editor') || (byText('.tbtn', '编辑原文')?.click(), false)",
          "the screenplay editor",
        );
        return { win, who, line: `雾港的灯一盏盏亮起 ${Date.now()}` };
      },
      fault: () => field.front.fail("hang", SCRIPT, { method: "POST", times: 1 }),
      act: async ({ win, line }) => {
        await win.session.type("textarea.script-editor", `\n${line}`);
        // Leaving the editor saves it; the script view stays, with its note.
        await win.run("document.activeElement.blur(); return true");
      },
      says: "notSaved",
      usable: () => true,
      async recover({ who, line }) {
        // The text is sent again by itself once the service answers, with no restart.
        await until(async () => {
          const { dramas } = await field.service.call("GET", "/api/dramas", undefined, who.token);
          const { drama } = await field.service.call(
            "GET",
            `/api/dramas/${dramas[0].id}`,
            undefined,
            who.token,
          );
          const { script } = await field.service.call(
            "GET",
            `/api/dramas/episodes/${drama.episodes[0].id}/script`,
            undefined,
            who.token,
          );
          return typeof script === "string" && script.includes(line);
        }, "the screenplay stored once the service answers again");
      },
    },
    {
      name: "a first frame's start that never answers",
      async begin() {
        const who = await personWithDrama();
        const win = await field.open({ token: who.token });
        await openDrama(win);
        await win.click(".tab", "分镜板");
        await win.click(".board .card");
        const balance = await field.service.call(
          "GET",
          "/api/platform/balance",
          undefined,
          who.token,
        );
        return { win, who, balance };
      },
      fault: () => field.front.fail("hang", SHOT_IMAGE, { method: "POST", times: 1 }),
      act: ({ win }) => win.click("button", "生成首帧"),
      says: "noAnswer",
      usable: ({ win }) =>
        win.until(
          "return !text().includes('出图中…') || byText('button', '生成首帧')",
          "the shot no longer stuck on 出图中…",
        ),
      async recover({ win, who, balance }) {
        // The held start never reached the service: nothing was charged, and a new start works.
        const now = await field.service.call("GET", "/api/platform/balance", undefined, who.token);
        assert.deepEqual(now, balance, "an unanswered start is not charged");
        await win.click("button", "生成首帧");
        await win.until("return byText('*', '已出图')", "the first frame drawn");
      },
    },
    ...["cut", "cut-stream"].map((kind) => ({
      name: `a drama's answer cut halfway (${kind === "cut" ? "TCP reset" : "HTTP/2 stream reset"})`,
      async begin() {
        const who = await personWithDrama();
        const win = await field.open({ token: who.token });
        await inGallery(win);
        return { win, who };
      },
      fault: () => field.front.fail(kind, DRAMA, { method: "GET", times: 1 }),
      act: ({ win }) => win.click(".projects-page .dcard:not(.new)"),
      says: "broken",
      waitMs: DRAMA_BODY_WAIT_MS,
      async usable({ win }) {
        assert.equal(await win.run("return text().includes('剧不存在')"), false, "not 剧不存在");
        await win.until("return byText('button', '重试')", "重试 in place");
      },
      async recover({ win }) {
        await win.click("button", "重试");
        await win.until("return byText('.tab', '剧本')", "the drama open");
      },
    })),
    {
      name: "the service gone at start, then back",
      async begin() {
        const who = await personWithDrama();
        field.relay.down();
        return { who };
      },
      act: async (run) => {
        run.win = await field.open({ token: run.who.token });
      },
      says: "unreachable",
      async usable({ win }) {
        // Only a refused session signs the person out.
        assert.equal(await win.run("return !!$('.lg-btn')"), false, "still signed in");
        await win.until("return byText('button', '重试')", "重试 in the gallery");
      },
      async recover({ win }) {
        // Back by itself when the person returns to the window.
        await win.run("window.dispatchEvent(new Event('focus')); return true");
        await inGallery(win);
      },
    },
    {
      name: "a certificate that is not valid at sign-in",
      async begin() {
        const who = await field.account(fresh());
        const win = await field.open();
        await signInForm(win, who);
        field.front.present(field.certs.untrusted);
        return { win, who, mark: field.front.log.length };
      },
      act: ({ win }) => win.click(".lg-btn", "登录"),
      says: "certificate",
      async usable({ win, mark }) {
        assert.deepEqual(field.front.since(mark, LOGIN), [], "no password sent to that server");
        await win.until("return !$('.lg-btn').disabled", "登录 enabled");
      },
      async recover({ win }) {
        await win.click(".lg-btn", "登录");
        await win.until("return $('.projects-page')", "the gallery after signing in again");
      },
    },
    {
      name: "an expired certificate at start",
      async begin() {
        const who = await personWithDrama();
        field.front.present(field.certs.expired);
        return { who, mark: field.front.log.length };
      },
      act: async (run) => {
        run.win = await field.open({ token: run.who.token });
      },
      says: "certificate",
      async usable({ win, mark }) {
        assert.deepEqual(field.front.since(mark), [], "no request reached that server");
        assert.equal(await win.run("return !!$('.lg-btn')"), false, "still signed in");
        await win.until("return byText('button', '重试')", "重试 in the gallery");
      },
      async recover({ win }) {
        await win.click("button", "重试");
        await inGallery(win);
      },
    },
  ];

  for (const row of CASES) {
    test(row.name, async () => {
      const run = await row.begin();
      const fault = row.fault?.();
      const since = Date.now();
      await row.act(run);
      const shown = await saysWithinWait(run.win, row.says, since, row.name, row.waitMs).catch(
        async (error) => {
          await run.win?.screenshot(join(artifacts, `FAILED-${row.name.replace(/\W+/g, "-")}.png`));
          throw error;
        },
      );
      if (fault) assert.ok(fault.taken >= 1, "the fault caught the request");
      await row.usable(run);
      await run.win.screenshot(join(artifacts, `${row.name.replace(/\W+/g, "-")}.png`));
      field.heal();
      await row.recover(run);
      await run.win.close();
      assert.ok(shown);
    });
  }
});

// Polls a condition of the test's own (not the page's) until it holds.
const until = (condition, what) =>
  waitFor(condition, { what, timeoutMs: WAIT_MS + 20000, intervalMs: 200 });
