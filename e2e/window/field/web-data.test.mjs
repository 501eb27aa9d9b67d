// What the web view keeps and loads, in the real window against the service behind TLS:
// images cached across restarts in the program's cache folder and forgotten at sign-out,
// nothing else of the page kept, images only over secure addresses, and the page told when a
// load failed for its certificate. Run by scripts/test-field.
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { after, afterEach, before, describe, test } from "node:test";
import { freshHome, waitFor } from "../webdriver.mjs";
import { cacheHolds, startField } from "./rig.mjs";

const binary = process.env.PLOTLOOM_BINARY;
const apiPort = Number(process.env.FIELD_API_PORT);
assert.ok(binary && apiPort, "run through scripts/test-field");

const MEDIA = /^\/media\//;
const LIST = /^\/api\/dramas(\?.*)?$/;

describe("the web view's data", { timeout: 600000 }, () => {
  let field;
  let serial = 0;
  const fresh = () => `data-${process.pid}-${(serial += 1)}@example.com`;
  const until = (condition, what) =>
    waitFor(condition, { what, timeoutMs: 30000, intervalMs: 100 });

  before(async () => {
    field = await startField({ binary, apiPort });
  });
  after(async () => field?.close());
  afterEach(() => field.heal());

  // A person with a drama whose every shot has its first frame drawn.
  async function personWithPictures() {
    const who = await field.account(fresh());
    const id = await field.drama(who.email, 1, 3);
    const { drama } = await field.service.call("GET", `/api/dramas/${id}`, undefined, who.token);
    const shots = drama.episodes.flatMap((episode) => episode.shots ?? []);
    assert.ok(shots.length > 0, "the seeded drama has shots");
    for (const shot of shots) {
      await field.service.call("POST", `/api/dramas/shots/${shot.id}/image`, {}, who.token);
    }
    await until(async () => {
      const states = await Promise.all(
        shots.map((shot) =>
          field.service.call("GET", `/api/dramas/shots/${shot.id}/image`, undefined, who.token),
        ),
      );
      return states.every((state) => state.image);
    }, "every first frame drawn");
    return who;
  }

  // The gallery's covers and the storyboard's first frames, all shown.
  async function lookAtPictures(win) {
    await win.until(
      "const i = $('.projects-page .cov-img'); return i && i.complete && i.naturalWidth > 0",
      "the cover shown",
    );
    await win.click(".projects-page .dcard:not(.new)");
    await win.click(".tab", "分镜板");
    await win.until(
      `const imgs = [...document.querySelectorAll('.board img')];
       return imgs.length > 0 && imgs.every((i) => i.complete && i.naturalWidth > 0);`,
      "the first frames shown",
    );
  }

  test("images come from the disk cache at the next start, and not after sign-out", async () => {
    const who = await personWithPictures();
    const home = freshHome("plotloom-field-cache-");
    const first = field.front.log.length;
    let win = await field.open({ token: who.token, home });
    await lookAtPictures(win);
    const fetched = field.front.since(first, MEDIA).map((entry) => entry.path);
    assert.ok(fetched.length > 0, "the first start fetched the images");
    await cacheHolds(home, fetched);
    await win.driver.stop();

    // The session file is kept in the home: the next start opens on the gallery by itself.
    const second = field.front.log.length;
    win = await field.open({ home });
    await lookAtPictures(win);
    assert.deepEqual(field.front.since(second, MEDIA), [], "no image bytes fetched again");
    assert.ok(field.front.since(second, LIST).length > 0, "the list itself was asked for");

    // Signing out forgets them: the next start fetches them again.
    const out = await win.session.invoke("clear_token", {});
    assert.equal(out.ok, true, out.error);
    await cacheHolds(home, fetched, false);
    // Signed in again, then a start that opens on the gallery by itself, as the second did.
    const saved = await win.session.invoke("save_token", { token: who.token });
    assert.equal(saved.ok, true, saved.error);
    await win.driver.stop();
    const third = field.front.log.length;
    win = await field.open({ home });
    await lookAtPictures(win);
    assert.ok(
      field.front.since(third, MEDIA).length > 0,
      "the images fetched again after sign-out",
    );
    await win.close();
  });

  test("nothing else the page stores outlives the run", async () => {
    const home = freshHome("plotloom-field-storage-");
    let win = await field.open({ home });
    await win.run("localStorage.setItem('left-behind', 'yes'); return true");
    const kept = await win.session.executeAsync(
      `await new Promise((resolve, reject) => {
         const open = indexedDB.open("left-behind", 1);
         open.onupgradeneeded = () => open.result.createObjectStore("s");
         open.onsuccess = () => {
           const t = open.result.transaction("s", "readwrite");
           t.objectStore("s").put("yes", "k");
           t.oncomplete = resolve;
           t.onerror = () => reject(t.error);
         };
         open.onerror = () => reject(open.error);
       });
       return localStorage.getItem('left-behind');`,
    );
    assert.equal(kept, "yes", "the page could store during its run");
    await win.driver.stop();
    win = await field.open({ home });
    assert.equal(await win.run("return localStorage.getItem('left-behind')"), null);
    const databases = await win.session.executeAsync(
      "return (await indexedDB.databases()).map((d) => d.name);",
    );
    assert.deepEqual(databases, []);
    await win.close();
  });

  describe("images only over secure addresses", () => {
    let plain;
    let hits = 0;
    before(async () => {
      plain = createServer((req, res) => {
        hits += 1;
        res.writeHead(200, { "content-type": "image/svg+xml", "access-control-allow-origin": "*" });
        res.end('<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>');
      });
      await new Promise((resolve) => plain.listen(0, "127.0.0.1", resolve));
    });
    after(() => new Promise((resolve) => plain.close(resolve)));

    test("a cover the service names over plain HTTP is not fetched", async () => {
      const who = await field.account(fresh());
      await field.drama(who.email, 1, 0);
      const insecure = `http://127.0.0.1:${plain.address().port}/cover.svg`;
      const fault = field.front.fail("rewrite", LIST, {
        method: "GET",
        rewrite: (body) => body.replace(/"cover_url":"[^"]*"/g, `"cover_url":"${insecure}"`),
      });
      hits = 0;
      const win = await field.open({ token: who.token });
      await win.until("return $('.projects-page .dcard:not(.new)')", "the card");
      assert.ok(fault.taken > 0, "the list named the plain-HTTP cover");
      // The same address from the page's own script is refused too, as is a file.
      const loads = await win.session.executeAsync(
        `const load = (src) => new Promise((resolve) => {
           const img = new Image();
           img.onload = () => resolve(true);
           img.onerror = () => resolve(false);
           img.src = src;
         });
         const out = [];
         for (const src of args) out.push(await load(src));
         return out;`,
        insecure,
        "file:///usr/share/icons/hicolor/48x48/apps/com.velquar.plotloom.png",
        "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/%3E",
      );
      assert.deepEqual(loads, [false, false, true], "http, file, data");
      assert.equal(hits, 0, "no request reached the plain-HTTP server");
      await win.close();
    });

    test("an image from the service over HTTPS loads", async () => {
      const who = await field.account(fresh());
      await field.drama(who.email, 1, 0);
      const win = await field.open({ token: who.token });
      const src = await win.until(
        "const i = $('.projects-page .cov-img'); return i && i.complete && i.naturalWidth > 0 && i.src",
        "the cover shown",
      );
      assert.match(src, new RegExp(`^${field.apiUrl}/media/`));
      await win.close();
    });
  });

  test("the page hears when a load failed for the server's certificate", async () => {
    const win = await field.open();
    await win.run(
      `window.__heard = [];
       addEventListener("plotloom-certificate-invalid", (e) => window.__heard.push(e.detail));
       return true;`,
    );
    for (const certificate of [field.certs.untrusted, field.certs.expired]) {
      field.front.present(certificate);
      const failed = await win.session.executeAsync(
        `try { await fetch(args[0] + "/api/platform/balance"); return false; }
         catch { return true; }`,
        field.apiUrl,
      );
      assert.equal(failed, true, "the request failed");
      const heard = await win.until(
        "return window.__heard.length > 0 && window.__heard.splice(0)",
        "the event",
      );
      assert.equal(heard[0].origin, field.apiUrl);
    }
    // A good certificate says nothing.
    field.front.present(field.certs.good);
    const answered = await win.session.executeAsync(
      `try { await fetch(args[0] + "/api/platform/balance"); return true; }
       catch { return false; }`,
      field.apiUrl,
    );
    assert.equal(answered, true, "the request answered");
    assert.deepEqual(await win.run("return window.__heard"), []);
    await win.close();
  });
});
