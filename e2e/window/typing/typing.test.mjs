// Nothing a person types is lost: the real window with the real UI against the local service,
// a line typed at the end of a screenplay in the raw-text editor, then the window left the
// ways people leave it. Run by scripts/test-look (the UI built for LOOK_SERVICE_PORT).
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { execFile, execFileSync } from "node:child_process";
import { dirname, join } from "node:path";
import { promisify } from "node:util";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { startService } from "../service.mjs";
import { closeRequest, gone, pressKeys } from "../leaving.mjs";
import { Driver, freshHome, waitFor } from "../webdriver.mjs";
import { startSessionBus } from "../accessibility/session-bus.mjs";

const binary = process.env.PLOTLOOM_BINARY;
const servicePort = process.env.LOOK_SERVICE_PORT;
assert.ok(binary && servicePort, "run through scripts/test-look");

const here = dirname(fileURLToPath(import.meta.url));
const artifacts = join(here, "..", "..", "artifacts", "window");
const EMAIL = "typing@example.com";
const EDITOR = "textarea.script-editor";
// Debian's python3 with the gi bindings; the readers of AT-SPI and of the screen.
const PYTHON = "/usr/bin/python3";
const ACCESSIBILITY = join(dirname(fileURLToPath(import.meta.url)), "..", "accessibility");
const SCREEN = join(dirname(fileURLToPath(import.meta.url)), "..", "screen.py");
const execFileP = promisify(execFile);

// The window's web processes (a child of the window's process, named by WebKit).
function webProcessesOf(pid) {
  return readdirSync("/proc")
    .filter((entry) => /^\d+$/.test(entry))
    .filter((entry) => {
      try {
        const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
        const close = stat.lastIndexOf(")");
        const name = stat.slice(stat.indexOf("(") + 1, close);
        const state = stat.slice(close + 2, close + 3);
        const parent = Number(stat.slice(close + 2).split(" ")[1]);
        return parent === pid && name.startsWith("WebKitWebProces") && state !== "Z";
      } catch {
        return false; // gone meanwhile
      }
    })
    .map(Number);
}

describe("nothing typed is lost", { timeout: 600000 }, () => {
  let service;
  let token;
  let episodes;
  let dramaId;
  let dramaTitle;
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
    await toEditor(run, until);
    return { driver, session, run, until };
  }

  // From the gallery to the first episode's screenplay in the editor.
  async function toEditor(run, until) {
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
  }

  async function screenshot(session, name) {
    const png = await session.screenshot();
    writeFileSync(join(artifacts, `${name}.png`), Buffer.from(png, "base64"));
  }

  // Where the shell keeps the first episode's draft for `home`.
  const draftFile = (home) =>
    join(
      home.env.XDG_DATA_HOME,
      "com.velquar.plotloom",
      "drafts",
      encodeURIComponent(EMAIL),
      String(dramaId),
      `${episodes[0].id}.txt`,
    );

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
    ({ episodes, title: dramaTitle } = (
      await service.call("GET", `/api/dramas/${dramaId}`, undefined, token)
    ).drama);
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
    const draft = draftFile(home);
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

  test("the web process killed under the editor: the page comes back, says so, signed in, with the draft", async () => {
    // WebDriver's session ends with the web process: from then on the page is read and
    // clicked as a person reads and clicks it, over AT-SPI on a session bus of this test's own.
    const home = profile();
    const bus = await startSessionBus(home.env);
    const { driver, session, until } = await openEditor({ ...home, env: bus.env });
    const line = "【网页进程被结束前写的一行】";
    const spoken = async () => {
      const { stdout } = await execFileP(PYTHON, [join(ACCESSIBILITY, "atspi-tree.py")], {
        env: bus.env,
        maxBuffer: 1 << 26,
      });
      return JSON.stringify(JSON.parse(stdout));
    };
    const says = (text) =>
      waitFor(async () => (await spoken()).includes(text), {
        what: `the page to say ${text}`,
        timeoutMs: 30000,
        intervalMs: 250,
      });
    const grab = (name) =>
      execFileSync(PYTHON, [SCREEN, "grab", String(driver.windowPid()), join(artifacts, name)], {
        env: bus.env,
      });
    const press = (text) =>
      waitFor(
        () => execFileP(PYTHON, [join(ACCESSIBILITY, "atspi-click.py"), text], { env: bus.env }),
        {
          what: `${text} to click`,
          timeoutMs: 30000,
          intervalMs: 250,
        },
      ).catch((error) => {
        grab("typing-web-process-failed.png");
        throw error;
      });
    try {
      await session.type(EDITOR, line);
      await until(() => readFileSync(draftFile(home), "utf8").endsWith(line), "the draft on disk");
      const window = driver.windowPid();
      const killed = webProcessesOf(window);
      assert.ok(killed.length > 0, "the window's web process");
      for (const pid of killed) process.kill(pid, "SIGKILL");
      const killedAt = Date.now();

      await says("页面意外中止，已重新启动");
      const reloadMs = Date.now() - killedAt;
      assert.ok(!gone(window), "the window stayed");
      assert.ok(
        webProcessesOf(window).every((pid) => !killed.includes(pid)),
        "a web process of its own",
      );
      // Still signed in: the gallery, not the sign-in screen.
      await says(dramaTitle);
      assert.ok(!(await spoken()).includes("生成一部短剧"), "not the sign-in screen");
      grab("typing-web-process-restarted.png");
      console.log(`# the notice showed ${reloadMs} ms after the web process was killed`);

      await press(dramaTitle);
      // A draft opens the editor by itself, with its note and the note's 丢弃草稿 (AT-SPI
      // gives the note's text to its container, the button on its own).
      await press("剧本");
      await says("丢弃草稿").catch((error) => {
        grab("typing-web-process-failed.png");
        throw error;
      });
      assert.ok(readFileSync(draftFile(home), "utf8").endsWith(line), "the draft is still kept");
    } finally {
      await driver.stop();
      bus.stop();
    }
  });

  test("the web process stopped (SIGSTOP): Ctrl+Q still ends the program within the quit bound", async () => {
    const { driver } = await openEditor(profile());
    const window = driver.windowPid();
    const [web] = webProcessesOf(window);
    try {
      process.kill(web, "SIGSTOP");
      pressKeys("Control_L", "q");
      await waitFor(() => gone(window), { what: "the program to end", timeoutMs: 15000 });
    } finally {
      try {
        process.kill(web, "SIGCONT");
      } catch {
        // gone with the program
      }
      await driver.stop();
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
