// What a screen reader gets from the real window: the accessibility tree that WebKitGTK
// exports over AT-SPI, read on three screens (sign-in, settings, storyboard) with Debian's
// python3 and its Atspi bindings (atspi-tree.py). The window runs on a session bus of this
// test's own, which starts the accessibility bus on demand. Run by scripts/test-look, which
// builds the executable with the real UI and sets PLOTLOOM_BINARY and LOOK_SERVICE_PORT.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { PAGE_HELPERS } from "../look/screens.mjs";
import { freshHome, waitFor } from "../webdriver.mjs";
import { readingWhen, windowOnItsOwnBus } from "./session-bus.mjs";

const binary = process.env.PLOTLOOM_BINARY;
const servicePort = process.env.LOOK_SERVICE_PORT;
assert.ok(binary && servicePort, "run through scripts/test-look");

const here = dirname(fileURLToPath(import.meta.url));
const READER = join(here, "atspi-tree.py");

const BUTTON_ROLES = new Set(["push button", "toggle button"]);
const FIELD_ROLES = new Set(["entry", "password text", "combo box", "spin button", "text"]);

function* nodes(node) {
  yield node;
  for (const child of node.children) yield* nodes(child);
}

/** Buttons and fields without a name: a screen reader can only say "button" or "edit". */
function unnamedControls(tree) {
  return [...nodes(tree)]
    .filter((n) => BUTTON_ROLES.has(n.role) || FIELD_ROLES.has(n.role))
    .filter((n) => n.name.trim() === "")
    .map((n) => `${n.role} ${JSON.stringify(n.text ?? "")}`);
}

/** Every name and text of the tree, joined: what a reader can say on this screen. */
function spoken(tree) {
  return [...nodes(tree)].map((n) => `${n.name}\n${n.text ?? ""}`).join("\n");
}

describe("the accessibility tree of the real window", { timeout: 300000 }, () => {
  const { home, env } = freshHome("plotloom-atspi-");
  let window;
  let bus;
  let service;
  let session;

  const act = (body, ...args) => session.execute(PAGE_HELPERS + body, ...args);
  const until = (condition, what) =>
    waitFor(() => act(condition), { what, timeoutMs: 45000, intervalMs: 100 });

  /** The tree once `ready` holds for it (the tree follows the page a little later). */
  const treeWhen = (ready, what) =>
    readingWhen(bus.env, READER, ready, what, (tree) => spoken(tree).slice(0, 2000));

  async function api(token, method, path, body) {
    const answer = await fetch(service.url + path, {
      method,
      headers: { "content-type": "application/json", authorization: `Bearer ${token}` },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return answer.json();
  }

  before(async () => {
    window = await windowOnItsOwnBus({ env, binary, servicePort });
    ({ bus, service, session } = window);
  });

  after(async () => {
    await window?.stop();
    rmSync(home, { recursive: true, force: true });
  });

  test("sign-in: every button and field has a name", async () => {
    await until("return $('.lg-tabs button.on')", "the sign-in screen");
    const tree = await treeWhen((t) => spoken(t).includes("生成一部短剧"), "the sign-in tree");
    assert.deepEqual(unnamedControls(tree), []);
    const names = [...nodes(tree)].filter((n) => FIELD_ROLES.has(n.role)).map((n) => n.name);
    assert.deepEqual(names, ["邮箱", "密码"], "fields named by their labels");
  });

  test("settings: a dialog named by its heading, every control named", async () => {
    const email = "atspi@example.com";
    const password = "atspi-secret-1";
    const made = await fetch(`${service.url}/__dev/accounts`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ email, password, display_name: "读屏人" }),
    });
    assert.equal(made.status, 200);
    await act(
      `type($('.lg-fld input[type=email]'), arguments[0]);
       type($('.lg-fld input[type=password]'), arguments[1]);
       return click($('.lg-btn'));`,
      email,
      password,
    );
    await until("return $('.projects-page .dcard.new')", "the gallery");
    await act("return click($('.top .av'))");
    await until("return document.querySelectorAll('.modal select').length === 4", "the settings");
    const tree = await treeWhen(
      (t) => [...nodes(t)].some((n) => n.role === "dialog" && n.children.length > 0),
      "a dialog node",
    );
    const dialogs = [...nodes(tree)].filter((n) => n.role === "dialog");
    assert.deepEqual(
      dialogs.map((d) => d.name),
      ["⚙️ 设置"],
    );
    assert.deepEqual(unnamedControls(dialogs[0]), []);
    assert.deepEqual(unnamedControls(tree), []);
    await act("return click($('.modal .btn-ghost'))");
    await until("return !$('.modal')", "the settings to close");
  });

  test("storyboard: every button and field named, row and card texts spoken", async () => {
    const { token } = await (
      await fetch(`${service.url}/__dev/accounts`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ email: "atspi-board@example.com", password: "atspi-secret-2" }),
      })
    ).json();
    const created = await api(token, "POST", "/api/dramas/create", {
      title: "读屏剧",
      logline: "失明的调音师在剧院的回声里听见一桩旧案。",
      episode_count: 1,
    });
    assert.equal(created.ok, true, created.error);
    const drama = await waitFor(
      async () => {
        const { drama } = await api(token, "GET", `/api/dramas/${created.drama_id}`);
        return drama.episodes?.[0]?.status === "review" && drama;
      },
      { what: "the screenplay", timeoutMs: 45000, intervalMs: 200 },
    );
    const split = await api(token, "POST", `/api/dramas/episodes/${drama.episodes[0].id}/split`);
    assert.equal(split.ok, true, split.error);
    // The window signs in as this account: its token goes where the shell keeps it.
    const saved = await session.invoke("save_token", { token });
    assert.equal(saved.ok, true);
    await act("location.reload(); return true");
    await until("return $('.dcard:not(.new)')", "the drama's card");
    await act("return click($('.dcard:not(.new)'))");
    await until("return $('.wb-root .wh')", "the workspace");
    await act("return click(byText('.tab', '分镜板'))");
    await until("return $('.board .card') && $('.shot-tree .shot-row')", "the storyboard");
    const tree = await treeWhen(
      (t) => spoken(t).includes("SHOT 01") && spoken(t).includes("镜头 1"),
      "the storyboard tree with its row and card texts",
    );
    assert.deepEqual(unnamedControls(tree), []);
    const text = spoken(tree);
    for (const shown of ["EP1", "镜头 2", "SHOT 02", "场次 1 · 分镜", "✨ 生成首帧 · ¥0.32"]) {
      assert.ok(text.includes(shown), `"${shown}" reaches the tree`);
    }
  });
});
