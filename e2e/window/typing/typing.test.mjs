// Nothing a person types is lost: the real window with the real UI against the local service,
// a line typed at the end of a screenplay in the raw-text editor, then the window left the
// ways people leave it. Run by scripts/test-look (the UI built for LOOK_SERVICE_PORT).
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { startService } from "../service.mjs";
import { closeRequest, gone, pressKeys } from "../leaving.mjs";
import { Driver, freshHome, waitFor } from "../webdriver.mjs";

const binary = process.env.PLOTLOOM_BINARY;
const servicePort = process.env.LOOK_SERVICE_PORT;
assert.ok(binary && servicePort, "run through scripts/test-look");

const here = dirname(fileURLToPath(import.meta.url));
const artifacts = join(here, "..", "..", "artifacts", "window");
const EMAIL = "typing@example.com";
const EDITOR = "textarea.script-editor";

describe("nothing typed is lost", { timeout: 600000 }, () => {
  let service;
  let token;
  let episodes;
  let dramaId;
  const homes = [];

  const storedScript = async (episode) =>
    (await service.call("GET", `/api/dramas/episodes/${episode.id}/script`, undefined, token))
      .script;

  // A window on `home`, signed in, with the first episode's screenplay in the editor.
  async function openEditor(home) {
    const driver = await Driver.start(home.env);
    const session = await driver.newSession(binary);
    const run = (body, ...args) => session.execute(body, ...args);
    const until = (condition, what) => waitFor(condition, { what, timeoutMs: 30000 });
    await until(() => run("return !!window.__SHELL_INTERNALS__"), "the bridge");
    const saved = await session.invoke("save_token", { token });
    assert.equal(saved.ok, true, saved.error);
    await session.navigate("app://localhost/");
    const click = (selector, text) =>
      run(
        `const e = [...document.querySelectorAll(arguments[0])]
           .find((x) => x.textContent.includes(arguments[1]));
         if (e) e.click();
         return !!e;`,
        selector,
        text,
      );
    await until(() => click(".dcard:not(.new)", ""), "the drama's card");
    await until(() => click(".tab", "剧本"), "the script tab");
    await until(
      () =>
        run(`return !!document.querySelector(arguments[0])`, EDITOR).then(
          (open) => open || click(".tbtn", "编辑原文").then(() => false),
        ),
      "the editor",
    );
    return { driver, session, run, until };
  }

  async function screenshot(session, name) {
    const png = await session.request("GET", "/screenshot");
    writeFileSync(join(artifacts, `${name}.png`), Buffer.from(png, "base64"));
  }

  function profile() {
    const home = freshHome("plotloom-typing-");
    homes.push(home.home);
    return home;
  }

  before(async () => {
    mkdirSync(artifacts, { recursive: true });
    service = await startService(servicePort);
    ({ token } = await service.call("POST", "/__dev/accounts", {
      email: EMAIL,
      password: "typing-secret",
      display_name: "打字测试",
    }));
    ({ id: dramaId } = await service.call("POST", "/__dev/seed-drama", {
      email: EMAIL,
      episodes: 2,
      shotsPerEpisode: 0,
    }));
    ({ episodes } = (await service.call("GET", `/api/dramas/${dramaId}`, undefined, token)).drama);
  });

  after(() => {
    service?.child.kill();
    for (const home of homes) rmSync(home, { recursive: true, force: true });
  });

  const leavings = [
    ["the window manager's close request", closeRequest],
    ["Ctrl+Q straight from the editor", () => pressKeys("Control_L", "q")],
    ["SIGTERM", (pid) => process.kill(pid, "SIGTERM")],
  ];
  for (const [name, leave] of leavings) {
    test(`${name} right after typing: the program ends once the text is on the service`, async () => {
      const { driver, session } = await openEditor(profile());
      const line = `【${name} 之前的最后一行】`;
      try {
        await session.type(EDITOR, line);
        const pid = driver.windowPid();
        assert.ok(pid, "the window's process");
        leave(pid);
        await waitFor(() => gone(pid), { what: "the program to end", timeoutMs: 15000 });
        assert.ok((await storedScript(episodes[0])).endsWith(line));
      } finally {
        await driver.stop();
      }
    });
  }

  test("SIGKILL 1.5 s after the last key: the text comes back as an unsaved draft", async () => {
    const home = profile();
    const first = await openEditor(home);
    const line = "【被强行结束前写的一行】";
    try {
      await first.session.type(EDITOR, line);
      const lastKey = Date.now();
      // The case itself is timed: a crash this long after the last key.
      await new Promise((resolve) => setTimeout(resolve, Math.max(0, lastKey + 1500 - Date.now())));
      const pid = first.driver.windowPid();
      process.kill(pid, "SIGKILL");
      await waitFor(() => gone(pid), { what: "the killed program to go" });
    } finally {
      await first.driver.stop();
    }
    assert.ok(!(await storedScript(episodes[0])).includes(line), "never reached the service");
    const draft = join(
      home.env.XDG_DATA_HOME,
      "com.velquar.plotloom",
      "drafts",
      encodeURIComponent(EMAIL),
      String(dramaId),
      `${episodes[0].id}.txt`,
    );
    assert.ok(readFileSync(draft, "utf8").endsWith(line), draft);

    const again = await openEditor(home);
    try {
      await again.until(
        () =>
          again.run(
            `return document.querySelector(arguments[0]).value.endsWith(arguments[1])`,
            EDITOR,
            line,
          ),
        "the draft in the editor",
      );
      const note = await again.run("return document.querySelector('.script-note')?.textContent");
      assert.match(note, /本集有未保存的修改:这是 \d\d:\d\d 留在本机的草稿/);
      await screenshot(again.session, "typing-unsaved-draft");
    } finally {
      await again.driver.stop();
    }
  });

  test("a regenerate keeps the edit it replaced on disk, offered back until restored by a save", async () => {
    const home = profile();
    const { driver, session, run, until } = await openEditor(home);
    const line = "【重新生成之前亲手写的一行】";
    const previousFile = join(
      home.env.XDG_DATA_HOME,
      "com.velquar.plotloom",
      "drafts",
      encodeURIComponent(EMAIL),
      String(dramaId),
      `${episodes[0].id}.previous.txt`,
    );
    const editorText = () => run("return document.querySelector(arguments[0])?.value", EDITOR);
    try {
      await session.type(EDITOR, line);
      // The click leaves the editor (its text is saved) and regenerates at once.
      await session.click("//button[normalize-space()='重新生成']");
      await until(
        async () => !(await editorText())?.includes(line) && (await editorText()) !== "",
        "the generated screenplay in the editor",
      );
      const note = await until(
        () => run("return document.querySelector('.script-note.previous')?.textContent"),
        "the offer of the previous version",
      );
      assert.match(note, /^本集剧本在 \d\d:\d\d 换成了服务端的新版本,之前的版本保留在本机。/);
      assert.ok(readFileSync(previousFile, "utf8").endsWith(line), previousFile);
      await screenshot(session, "typing-previous-version");

      await session.click("//button[normalize-space()='恢复之前的版本']");
      await until(
        async () => (await storedScript(episodes[0])).endsWith(line),
        "the restored text",
      );
      assert.ok((await editorText()).endsWith(line));
      await until(
        () => run("return !document.querySelector('.script-note.previous')"),
        "the offer to go",
      );
      await until(() => !existsSync(previousFile), "the previous version's file to go");
    } finally {
      await driver.stop();
    }
  });

  test("a save without an answer holds no later one back, and its late arrival leaves the newest text", async () => {
    const { driver, session, until } = await openEditor(profile());
    const first = "【没有应答时写的一行】";
    const second = "【之后接着写的一行】";
    const savePath = `/api/dramas/episodes/${episodes[0].id}/script`;
    const savesSeen = async () =>
      (await service.call("GET", "/__dev/requests")).requests.filter(
        (r) => r.method === "POST" && r.path === savePath,
      ).length;
    try {
      await service.call("DELETE", "/__dev/requests");
      // The first save reaches the service only after the page has given it up, and is
      // stored then, over the newer text.
      await service.call("POST", "/__dev/faults", {
        op: "drama.saveScript",
        kind: "delay",
        ms: 20000,
        times: 1,
      });
      await session.type(EDITOR, first);
      await session.click(".sb-title"); // the editor's blur saves
      const message = await until(() => session.request("GET", "/alert/text"), "the message");
      assert.match(message, /没有保存到服务端\(服务端没有应答\)/);
      await session.request("POST", "/alert/accept", {});

      await session.type(EDITOR, second);
      await session.click(".sb-title");
      await until(
        async () => (await storedScript(episodes[0])).endsWith(first + second),
        "the later save on the service while the first is still out",
      );
      // The late answer of the first sends the newest text again.
      await waitFor(
        async () =>
          (await savesSeen()) >= 3 && (await storedScript(episodes[0])).endsWith(first + second),
        { what: "the newest text stored again after the late one", timeoutMs: 45000 },
      );
    } finally {
      await service.call("DELETE", "/__dev/faults");
      await driver.stop();
    }
  });

  test("a refused save is said, kept across episodes, and saved once the service recovers", async () => {
    const { driver, session, run, until } = await openEditor(profile());
    const line = "【服务拒绝时写的一行】";
    const editorEndsWithLine = () =>
      run(
        `const e = document.querySelector(arguments[0]); return !!e && e.value.endsWith(arguments[1])`,
        EDITOR,
        line,
      );
    try {
      await service.call("POST", "/__dev/faults", {
        op: "drama.saveScript",
        kind: "error",
        error: "模拟故障",
      });
      await session.type(EDITOR, line);
      await session.click("(//div[contains(@class,'ep-row')])[2]"); // the editor's blur saves
      const message = await until(() => session.request("GET", "/alert/text"), "the message");
      assert.match(message, /没有保存到服务端\(模拟故障\).*草稿保留在本机/);
      await session.request("POST", "/alert/accept", {});

      await until(
        () =>
          run(
            "return document.querySelector('.sb-title')?.textContent.includes(arguments[0])",
            episodes[1].title ?? "",
          ),
        "the second episode",
      );
      await session.click("(//div[contains(@class,'ep-row')])[1]");
      await until(editorEndsWithLine, "the unsaved text back in the first episode");
      const note = await run("return document.querySelector('.script-note.failed')?.textContent");
      assert.match(note, /本集剧本没有保存到服务端。\d\d:\d\d 起的修改已作为草稿保留在本机/);
      await screenshot(session, "typing-save-refused");
      assert.ok(!(await storedScript(episodes[0])).includes(line));

      await service.call("DELETE", "/__dev/faults");
      await until(async () => (await storedScript(episodes[0])).endsWith(line), "the saved text");
      await until(
        () => run("return !document.querySelector('.script-note')"),
        "the note to go once saved",
      );
      assert.ok(await editorEndsWithLine());
    } finally {
      await driver.stop();
    }
  });
});
