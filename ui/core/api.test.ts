import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type Api = typeof import("./api");
type Invoke = (cmd: string, args?: Record<string, unknown>, options?: unknown) => Promise<unknown>;

let fetchMock: ReturnType<typeof vi.fn>;

/** A fresh module: the token cache lives as long as the module does. */
async function freshApi(invoke?: Invoke): Promise<Api> {
  vi.resetModules();
  if (invoke) vi.stubGlobal("__SHELL_INTERNALS__", Object.freeze({ invoke }));
  return import("./api");
}

function answer(body: string, status = 200) {
  fetchMock.mockResolvedValueOnce(new Response(body, { status }));
}

/** What fetch was last called with, as plain data. */
function lastRequest() {
  const [url, init] = fetchMock.mock.lastCall as [string, RequestInit];
  return { url, method: init.method, headers: init.headers, body: init.body };
}

beforeEach(() => {
  fetchMock = vi.fn(async () => new Response('{"ok":true}'));
  vi.stubGlobal("fetch", fetchMock);
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe("requests", () => {
  const json = { "content-type": "application/json" };
  const bearer = { ...json, authorization: "Bearer tok-1" };
  // operation → method, path, headers, exact body text (undefined: no body at all)
  // prettier-ignore
  const table: [string, (api: Api) => Promise<unknown>, string, string, object, string?][] = [
    ["auth.register", (a) => a.auth.register("u@x.cn", "pw1234", "阿明"), "POST", "/api/platform/register", json, '{"email":"u@x.cn","password":"pw1234","display_name":"阿明"}'],
    ["auth.verify", (a) => a.auth.verify("u@x.cn", "ABC123"), "POST", "/api/platform/verify", json, '{"email":"u@x.cn","code":"ABC123"}'],
    ["auth.resend", (a) => a.auth.resend("u@x.cn"), "POST", "/api/platform/resend", json, '{"email":"u@x.cn"}'],
    ["auth.login", (a) => a.auth.login("u@x.cn", "pw"), "POST", "/api/platform/login", json, '{"email":"u@x.cn","password":"pw"}'],
    ["auth.balance", (a) => a.auth.balance(), "GET", "/api/platform/balance", bearer],
    ["auth.getSettings", (a) => a.auth.getSettings(), "GET", "/api/platform/settings", bearer],
    ["auth.saveSettings", (a) => a.auth.saveSettings({ settings: { video: { channel_id: null } }, display_name: " 阿明 " }), "POST", "/api/platform/settings", bearer, '{"settings":{"video":{"channel_id":null}},"display_name":" 阿明 "}'],
    ["drama.list", (a) => a.drama.list(), "GET", "/api/dramas", bearer],
    ["drama.get", (a) => a.drama.get("d-7"), "GET", "/api/dramas/d-7", bearer],
    ["drama.create", (a) => a.drama.create("标题", "一句话", ["复仇"], undefined, undefined, 90), "POST", "/api/dramas/create", bearer, '{"title":"标题","logline":"一句话","genre":["复仇"],"duration_sec":90}'],
    ["drama.genImage", (a) => a.drama.genImage(12), "POST", "/api/dramas/shots/12/image", bearer],
    ["drama.imageStatus", (a) => a.drama.imageStatus(12), "GET", "/api/dramas/shots/12/image", bearer],
    ["drama.genAllImages", (a) => a.drama.genAllImages("d-7"), "POST", "/api/dramas/d-7/gen-all-images", bearer],
    ["drama.addEpisode", (a) => a.drama.addEpisode("d-7", "重逢"), "POST", "/api/dramas/d-7/episodes", bearer, '{"synopsis":"重逢"}'],
    ["drama.suggestEpisode", (a) => a.drama.suggestEpisode("d-7"), "POST", "/api/dramas/d-7/suggest-episode", bearer],
    ["drama.getScript", (a) => a.drama.getScript("e:3"), "GET", "/api/dramas/episodes/e:3/script", bearer],
    ["drama.genScript", (a) => a.drama.genScript("e:3"), "POST", "/api/dramas/episodes/e:3/script", bearer, "{}"],
    ["drama.saveScript", (a) => a.drama.saveScript("e:3", "场 1"), "POST", "/api/dramas/episodes/e:3/script", bearer, '{"script":"场 1"}'],
    ["drama.splitToShots", (a) => a.drama.splitToShots("e:3"), "POST", "/api/dramas/episodes/e:3/split", bearer],
    ["drama.characters", (a) => a.drama.characters("d-7"), "GET", "/api/dramas/d-7/characters", bearer],
    ["drama.genCharacters", (a) => a.drama.genCharacters("d-7"), "POST", "/api/dramas/d-7/characters", bearer],
    ["drama.genCharImage", (a) => a.drama.genCharImage("c 1"), "POST", "/api/dramas/characters/c 1/image", bearer],
    ["drama.charImageStatus", (a) => a.drama.charImageStatus("c 1"), "GET", "/api/dramas/characters/c 1/image", bearer],
  ];

  it.each(table)("%s", async (_name, call, method, path, headers, body) => {
    const api = await freshApi(async () => "tok-1");
    await call(api);
    expect(lastRequest()).toEqual({ url: __API_BASE_URL__ + path, method, headers, body });
  });

  it("goes out without authorization when no token is held", async () => {
    const api = await freshApi(async () => "");
    await api.drama.list();
    expect(lastRequest().headers).toEqual(json);
  });
});

describe("answers", () => {
  it("resolves any JSON body whatever the status, and rejects what is not JSON", async () => {
    const api = await freshApi(async () => "");
    answer('{"ok":false,"error":"服务繁忙"}', 500);
    await expect(api.drama.list()).resolves.toEqual({ ok: false, error: "服务繁忙" });
    answer("", 200);
    await expect(api.drama.list()).rejects.toThrow();
    answer("<html>502 Bad Gateway</html>", 502);
    await expect(api.drama.list()).rejects.toThrow();
    fetchMock.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    await expect(api.drama.list()).rejects.toThrow("Failed to fetch");
  });
});

describe("reading a body", () => {
  /** A response whose body arrives in these byte chunks, with the length header given. */
  function chunked(chunks: Uint8Array[], length?: number): Response {
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        for (const chunk of chunks) controller.enqueue(chunk);
        controller.close();
      },
    });
    const headers = length === undefined ? undefined : { "content-length": String(length) };
    return new Response(body, { headers });
  }
  /** `bytes` cut at each of the given offsets. */
  const cut = (bytes: Uint8Array, ...at: number[]) =>
    [0, ...at].map((from, i) => bytes.slice(from, [...at, bytes.length][i]));

  const record = { ok: true, drama: { title: "重生千金", episodes: [{ title: "第 1 集：归来" }] } };
  const utf8 = new TextEncoder().encode(JSON.stringify(record));
  const withBom = new Uint8Array([0xef, 0xbb, 0xbf, ...utf8]);
  // Cuts inside the three bytes of "重", the first character that is not ASCII.
  const inside = utf8.indexOf(0xe9) + 1;
  // prettier-ignore
  const cases: [string, Uint8Array[], number | undefined][] = [
    ["one chunk, no length", [utf8], undefined],
    ["a character split over chunks, large", cut(utf8, inside, inside + 1), 1 << 20],
    ["a byte order mark split off, unmeasured", cut(withBom, 1, 2, 5), undefined],
    ["a small measured body", cut(withBom, 2, inside), withBom.length],
  ];
  it.each(cases)("%s reads as response.json() does", async (_name, chunks, length) => {
    const { readJson } = await freshApi();
    await expect(readJson(chunked(chunks, length))).resolves.toEqual(record);
  });

  it.each([
    ["an empty body", [new Uint8Array()]],
    ["a page of HTML", [new TextEncoder().encode("<html>502</html>")]],
    ["JSON cut short", cut(utf8, 10).slice(0, 1)],
  ])("rejects %s, streamed or not", async (_name, chunks) => {
    const { readJson } = await freshApi();
    await expect(readJson(chunked(chunks))).rejects.toThrow(SyntaxError);
    await expect(readJson(chunked(chunks, 10))).rejects.toThrow(SyntaxError);
  });
});

describe("typed answers", () => {
  // operation, the body the service sent, the answer callers get: a field of
  // the wrong type reads as absent, a list keeps only the entries of its type.
  // prettier-ignore
  const table: [string, (api: Api) => Promise<unknown>, string, object][] = [
    ["drama.list", (a) => a.drama.list(), '{"ok":true,"dramas":[null,"x",{"id":1,"title":"剧"}]}', { ok: true, dramas: [{ id: 1, title: "剧" }] }],
    ["drama.get", (a) => a.drama.get(9), '{"ok":"yes","error":5,"drama":[1]}', {}],
    ["drama.get", (a) => a.drama.get(9), '{"ok":true,"drama":{"id":9,"title":"剧"}}', { ok: true, drama: { id: 9, title: "剧" } }],
    ["drama.create", (a) => a.drama.create("t", "l"), '{"ok":true,"drama_id":{}}', { ok: true }],
    ["drama.genAllImages", (a) => a.drama.genAllImages(9), '{"ok":true,"count":"3","shot_ids":["a",2,null,{}]}', { ok: true, shot_ids: ["a", 2] }],
    ["drama.imageStatus", (a) => a.drama.imageStatus("s1"), '{"status":"done","image":7}', { status: "done" }],
    ["drama.characters", (a) => a.drama.characters(9), '{"ok":true,"characters":"林晚"}', { ok: true }],
    ["drama.suggestEpisode", (a) => a.drama.suggestEpisode(9), '{"ok":true,"synopsis":["续"]}', { ok: true }],
    ["drama.getScript", (a) => a.drama.getScript(1), '{"ok":false,"error":"无权访问","script":null}', { ok: false, error: "无权访问" }],
    ["auth.balance", (a) => a.auth.balance(), '{"ok":true,"balance_yuan":"5","display_name":"阿明"}', { ok: true, display_name: "阿明" }],
    ["auth.login", (a) => a.auth.login("u@x.cn", "pw1234"), "[1,2]", {}],
  ];
  it.each(table)("%s reads %s", async (_op, call, body, expected) => {
    const api = await freshApi(async () => "");
    answer(body);
    const read = (await call(api)) as Record<string, unknown>;
    expect(read).toEqual(expected);
    for (const [field, value] of Object.entries(read)) {
      if (value !== undefined) expect(field in expected, `${field} kept`).toBe(true);
    }
  });
});

describe("token cache", () => {
  it("outside the shell answers no session and still sends the request", async () => {
    const api = await freshApi();
    await expect(api.loadToken()).resolves.toBe("");
    await api.auth.balance();
    expect(lastRequest().headers).toEqual({ "content-type": "application/json" });
  });

  it("asks the shell once per page life", async () => {
    const invoke = vi.fn<Invoke>(async () => "stored");
    const api = await freshApi(invoke);
    expect(await api.loadToken()).toBe("stored");
    expect(await api.loadToken()).toBe("stored");
    await api.auth.balance();
    expect(invoke.mock.calls).toEqual([["load_token", {}, undefined]]);
  });

  it("asks the shell once when several ask before it answers", async () => {
    let answer: (token: string) => void = () => {};
    const invoke = vi.fn<Invoke>(() => new Promise((resolve) => (answer = resolve)));
    const api = await freshApi(invoke);
    const loads = [api.loadToken(), api.loadToken(), api.auth.balance()];
    answer("stored");
    const [first, second] = await Promise.all(loads);
    expect([first, second]).toEqual(["stored", "stored"]);
    expect(lastRequest().headers).toEqual({
      "content-type": "application/json",
      authorization: "Bearer stored",
    });
    expect(invoke.mock.calls).toEqual([["load_token", {}, undefined]]);
  });

  it.each([
    ["a sign-in", (api: Api) => api.saveToken("fresh"), "fresh"],
    ["a sign-out", (api: Api) => api.clearToken(), ""],
  ])("keeps %s made while the shell was still being asked", async (_, change, expected) => {
    let answer: (token: string) => void = () => {};
    const invoke = vi.fn<Invoke>(async (cmd) =>
      cmd === "load_token" ? new Promise((resolve) => (answer = resolve)) : undefined,
    );
    const api = await freshApi(invoke);
    const load = api.loadToken();
    await change(api);
    answer("old-on-disk");
    expect(await load).toBe(expected);
    expect(await api.loadToken()).toBe(expected);
  });

  it("reads a failing load_token as no session, and does not ask again", async () => {
    const invoke = vi.fn<Invoke>(() => Promise.reject("disk on fire"));
    const api = await freshApi(invoke);
    expect(await api.loadToken()).toBe("");
    expect(await api.loadToken()).toBe("");
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it("uses a saved token at once, even when save_token fails", async () => {
    const invoke = vi.fn<Invoke>(async (cmd) => {
      if (cmd === "save_token") throw "read-only";
      return "";
    });
    const api = await freshApi(invoke);
    await expect(api.saveToken("fresh")).resolves.toBeUndefined();
    await api.auth.balance();
    expect(lastRequest().headers).toEqual({
      "content-type": "application/json",
      authorization: "Bearer fresh",
    });
    expect(invoke.mock.calls).toEqual([["save_token", { token: "fresh" }, undefined]]);
  });

  it("after clearToken answers no session without asking the shell, even if clearing failed", async () => {
    const invoke = vi.fn<Invoke>(async (cmd) => {
      if (cmd === "clear_token") throw "busy";
      return "still-on-disk";
    });
    const api = await freshApi(invoke);
    expect(await api.loadToken()).toBe("still-on-disk");
    await expect(api.clearToken()).resolves.toBeUndefined();
    expect(await api.loadToken()).toBe("");
    await api.drama.list();
    expect(lastRequest().headers).toEqual({ "content-type": "application/json" });
    expect(invoke.mock.calls.map(([cmd]) => cmd)).toEqual(["load_token", "clear_token"]);
  });
});

describe("cacheImage", () => {
  it("answers the written path, or null when the command fails", async () => {
    const invoke = vi.fn<Invoke>(async () => "/cache/s1.png");
    let api = await freshApi(invoke);
    await expect(api.cacheImage("s1", "data:image/png;base64,AA==")).resolves.toBe("/cache/s1.png");
    expect(invoke).toHaveBeenCalledWith(
      "cache_image",
      { shotId: "s1", dataUrl: "data:image/png;base64,AA==" },
      undefined,
    );
    api = await freshApi(() => Promise.reject("unknown command: cache_image"));
    await expect(api.cacheImage("s1", "AA==")).resolves.toBeNull();
  });
});
