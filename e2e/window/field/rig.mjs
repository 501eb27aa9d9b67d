// The field: the local service behind a TLS front and a network relay (e2e/net/), on the
// port the UI was built for, and windows of the real UI that trust the test CA's
// certificate for the service's address, each in a fresh home.
import assert from "node:assert/strict";
import {
  existsSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makeCertificates } from "../../net/certificates.mjs";
import { startFront } from "../../net/front.mjs";
import { startRelay } from "../../net/relay.mjs";
import { startService } from "../service.mjs";
import { Driver, freePort, freshHome, waitFor } from "../webdriver.mjs";

export const HOST = "127.0.0.1";

// Page-side helpers prepended to the scripts a test runs in the window.
const HELPERS = `
  const $ = (s) => document.querySelector(s);
  const byText = (selector, text) =>
    [...document.querySelectorAll(selector)].find((e) => e.textContent.includes(text));
  const text = () => document.body.innerText;
  const type = (el, value) => {
    const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value").set.call(el, value);
    el.dispatchEvent(new Event("input", { bubbles: true }));
    return true;
  };
`;

export async function startField({ binary, apiPort, serviceArgs = [] }) {
  const dir = mkdtempSync(join(tmpdir(), "plotloom-field-"));
  const certs = makeCertificates(join(dir, "certs"), HOST);
  const servicePort = await freePort();
  const service = await startService(servicePort, ["--trusted-front", HOST, ...serviceArgs]);
  const front = await startFront({ servicePort, certificate: certs.good });
  const relay = await startRelay({ port: apiPort, targetPort: front.port });
  const windows = [];

  const field = {
    certs,
    service,
    front,
    relay,
    apiUrl: `https://${HOST}:${apiPort}`,
    // A new verified account on the service, with a session token.
    async account(email, extra = {}) {
      const { token } = await service.call("POST", "/__dev/accounts", {
        email,
        password: "field-secret",
        ...extra,
      });
      assert.ok(token, `an account for ${email}`);
      return { email, password: "field-secret", token };
    },
    // A finished drama of `episodes` × `shots` for the account; answers its id.
    async drama(email, episodes, shots) {
      const seeded = await service.call("POST", "/__dev/seed-drama", {
        email,
        episodes,
        shotsPerEpisode: shots,
      });
      assert.ok(seeded.id, `a seeded drama: ${seeded.error}`);
      return seeded.id;
    },
    // A window on a fresh home (or `home`), signed in with `token` when one is given.
    async open({ token, home = freshHome("plotloom-field-") } = {}) {
      const driver = await Driver.start(home.env);
      const session = await driver.newSession(binary, {
        certificates: [{ host: HOST, certificateFile: certs.good.certFile }],
      });
      const win = new FieldWindow(driver, session, home);
      windows.push(win);
      await win.until("return !!window.__SHELL_INTERNALS__", "the bridge");
      if (token) {
        const saved = await session.invoke("save_token", { token });
        assert.equal(saved.ok, true, saved.error);
        await session.navigate("app://localhost/");
      }
      return win;
    },
    // The service behaves again and the link is whole.
    heal() {
      front.heal();
      front.present(certs.good);
      relay.speak();
      relay.up();
    },
    async close() {
      for (const win of windows) await win.close();
      await relay.close();
      await front.close();
      service.child.kill();
      rmSync(dir, { recursive: true, force: true });
    },
  };
  return field;
}

// The engine's HTTP cache of a window's home, as one text: each entry names its address.
export function httpCacheText(home) {
  const folder = join(home.env.XDG_CACHE_HOME, "com.velquar.plotloom", "web-cache");
  if (!existsSync(folder)) return "";
  return readdirSync(folder, { recursive: true })
    .map((name) => join(folder, name))
    .filter((path) => statSync(path).isFile())
    .map((path) => readFileSync(path, "latin1"))
    .join("\n");
}

// Waits until the engine has written (or, with `held` false, dropped) a cache entry for
// each of `paths`: it writes them shortly after a load.
export function cacheHolds(home, paths, held = true) {
  return waitFor(
    () => {
      const text = httpCacheText(home);
      return paths.every((path) => text.includes(path) === held);
    },
    { what: held ? "the cache entries on disk" : "the cache cleared", timeoutMs: 30000 },
  );
}

export class FieldWindow {
  constructor(driver, session, home) {
    this.driver = driver;
    this.session = session;
    this.home = home;
  }

  run(body, ...args) {
    return this.session.execute(HELPERS + body, ...args);
  }

  // Waits until `body` (run in the page) answers something true, and answers it.
  until(body, what, timeoutMs = 30000, ...args) {
    return waitFor(() => this.run(body, ...args), { what, timeoutMs, intervalMs: 100 });
  }

  // The text of the page's open alert dialog, accepted so the page goes on; undefined when none.
  async takeAlert() {
    try {
      const said = await this.session.request("GET", "/alert/text");
      await this.session.request("POST", "/alert/accept", {});
      return said;
    } catch {
      return undefined;
    }
  }

  // Waits until the page shows `words` anywhere in its text.
  shows(words, timeoutMs = 30000) {
    return this.until(
      "return text().includes(arguments[0])",
      `"${words}" on the page`,
      timeoutMs,
      words,
    );
  }

  click(selector, words = "") {
    return this.until(
      `const e = [...document.querySelectorAll(arguments[0])]
         .find((x) => x.textContent.includes(arguments[1]) && !x.disabled);
       if (e) e.click();
       return !!e;`,
      `${selector} "${words}" to click`,
      30000,
      selector,
      words,
    );
  }

  async screenshot(path) {
    const png = await this.session.screenshot();
    writeFileSync(path, Buffer.from(png, "base64"));
  }

  async close() {
    if (this.closed) return;
    this.closed = true;
    await this.driver.stop();
    rmSync(this.home.home, { recursive: true, force: true });
  }
}
