import { request } from "node:http";
import { connect } from "node:net";
import { afterAll, afterEach, beforeAll, describe, expect, it, onTestFinished, vi } from "vitest";
import { RequestLog } from "../src/http/requestLog.js";
import { serve, uniqueEmail, writtenDrama, type Json, type TestService } from "./helpers.js";

let service: TestService;
let token: string;

const ORIGIN = "plotloom://localhost";

beforeAll(async () => {
  service = await serve({ allowOrigins: [ORIGIN] });
  ({ token } = await service.account());
});
afterAll(() => service.close());
afterEach(() => service.call("DELETE", "/__dev/faults"));

describe("CORS", () => {
  it("answers the preflight with 204 and the allowed headers", async () => {
    const response = await fetch(`${service.url}/api/dramas/create`, {
      method: "OPTIONS",
      headers: {
        origin: ORIGIN,
        "access-control-request-method": "POST",
        "access-control-request-headers": "content-type,authorization",
      },
    });
    expect(response.status).toBe(204);
    expect(response.headers.get("access-control-allow-origin")).toBe(ORIGIN);
    expect(response.headers.get("access-control-allow-headers")).toBe(
      "content-type, authorization",
    );
    expect(response.headers.get("access-control-allow-methods")).toBe("GET, POST, OPTIONS");
    expect(response.headers.get("vary")).toBe("origin");
  });

  it("echoes the origin on answers, refusals and scripted faults alike", async () => {
    await service.call("POST", "/__dev/faults", { op: "drama.list", kind: "http500", times: 1 });
    for (const path of ["/api/platform/balance", "/api/dramas", "/no/such/path"]) {
      const response = await fetch(service.url + path, { headers: { origin: ORIGIN } });
      expect(response.headers.get("access-control-allow-origin")).toBe(ORIGIN);
    }
  });
});

describe("CORS allow-list", () => {
  it.each([
    ["the app's own page", "app://localhost", true],
    ["an origin added by --allow-origin", ORIGIN, true],
    ["another page on loopback", "http://127.0.0.1:5173", false],
    ["a sandboxed or file page", "null", false],
    ["a web site", "https://evil.example", false],
  ])("grants %s: %s → %s", async (_, origin, granted) => {
    const preflight = await fetch(`${service.url}/api/platform/balance`, {
      method: "OPTIONS",
      headers: {
        origin,
        "access-control-request-method": "GET",
        "access-control-request-private-network": "true",
      },
    });
    const answer = await fetch(`${service.url}/api/platform/balance`, { headers: { origin } });
    for (const response of [preflight, answer]) {
      expect(response.headers.get("access-control-allow-origin")).toBe(granted ? origin : null);
      expect(response.headers.get("access-control-allow-private-network")).toBeNull();
    }
  });
});

describe("malformed requests", () => {
  const post = (path: string, body: string) =>
    fetch(service.url + path, {
      method: "POST",
      headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
      body,
    });

  it.each([
    ["broken JSON", "/api/platform/login", "{email:"],
    ["a JSON list", "/api/platform/login", "[1,2]"],
    ["a JSON string", "/api/dramas/create", '"title"'],
  ])("answers %s with a JSON refusal", async (_, path, body) => {
    const response = await post(path, body);
    expect(response.headers.get("content-type")).toContain("application/json");
    expect(await response.json()).toEqual({ ok: false, error: "请求格式错误" });
  });

  describe("garbage in any body", () => {
    let ids: { drama: number; episode: number; shot: number; character: number };
    let balanceBefore = NaN;

    beforeAll(async () => {
      const drama = await writtenDrama(service, token, {
        title: "剧",
        logline: "x",
        episode_count: 1,
      });
      const episode = drama.episodes[0].id;
      await service.call("POST", `/api/dramas/episodes/${episode}/split`, {}, token);
      const shots = (await service.call("GET", `/api/dramas/${drama.id}`, undefined, token)).drama
        .episodes[0].shots;
      const people = await service.call("POST", `/api/dramas/${drama.id}/characters`, {}, token);
      ids = {
        drama: drama.id,
        episode,
        shot: shots[0].shot_id,
        character: people.characters[0].id,
      };
      const balance = await service.call("GET", "/api/platform/balance", undefined, token);
      balanceBefore = balance.balance_yuan;
    });

    /** Status and body of a POST whose body text is sent as given. */
    const refusal = async (path: string, body: string) => {
      const response = await post(path, body);
      return { status: response.status, answer: (await response.json()) as Json };
    };
    const CHINESE = /[\u4e00-\u9fff]/;

    it.each(["null", "[]", "[{}]", "42", '"text"', "true", "{", "\u0000"])(
      "every POST answers %j with a JSON refusal in Chinese",
      async (body) => {
        const paths = [
          "/api/platform/register",
          "/api/platform/verify",
          "/api/platform/resend",
          "/api/platform/login",
          "/api/platform/settings",
          "/api/dramas/create",
          `/api/dramas/shots/${ids.shot}/image`,
          `/api/dramas/${ids.drama}/gen-all-images`,
          `/api/dramas/${ids.drama}/episodes`,
          `/api/dramas/${ids.drama}/suggest-episode`,
          `/api/dramas/episodes/${ids.episode}/script`,
          `/api/dramas/episodes/${ids.episode}/split`,
          `/api/dramas/${ids.drama}/characters`,
          `/api/dramas/characters/${ids.character}/image`,
          "/__dev/faults",
          "/__dev/accounts",
          "/__dev/balance",
        ];
        for (const path of paths) {
          const { status, answer } = await refusal(path, body);
          expect({ path, status, ok: answer.ok }).toEqual({ path, status: 200, ok: false });
          expect(answer.error).toMatch(CHINESE);
        }
      },
    );

    it.each([
      ["/api/platform/register", '{"email":1,"password":2}'],
      ["/api/platform/register", '{"email":"a@b.cc","password":["secret1"]}'],
      ["/api/platform/register", '{"email":"a@b.cc","password":"secret1","display_name":{}}'],
      ["/api/platform/verify", '{"email":"a@b.cc","code":123456}'],
      ["/api/platform/verify", '{"email":null,"code":"123456"}'],
      ["/api/platform/resend", '{"email":{}}'],
      ["/api/platform/login", '{"email":"a@b.cc","password":123456}'],
      ["/api/platform/settings", '{"settings":null}'],
      ["/api/platform/settings", '{"settings":{"video":"x"}}'],
      ["/api/platform/settings", '{"display_name":5}'],
      ["/api/dramas/create", '{"title":1,"logline":"x"}'],
      ["/api/dramas/create", '{"title":"剧","logline":"x","genre":[1]}'],
      ["/api/dramas/create", '{"title":"剧","logline":"x","genre":{}}'],
      ["/api/dramas/create", '{"title":"剧","logline":"x","tone":5}'],
      ["/api/dramas/create", '{"title":"剧","logline":"x","episode_count":-3}'],
      ["/api/dramas/create", '{"title":"剧","logline":"x","episode_count":"6"}'],
      ["/api/dramas/create", '{"title":"剧","logline":"x","episode_count":1e9}'],
      ["/api/dramas/create", '{"title":"剧","logline":"x","episode_count":1e400}'],
      ["/api/dramas/create", '{"title":"剧","logline":"x","duration_sec":-90}'],
      ["/api/dramas/create", '{"title":"剧","logline":"x","duration_sec":1e308}'],
      ["/api/dramas/:drama/episodes", '{"synopsis":null}'],
      ["/api/dramas/:drama/episodes", '{"synopsis":["x"]}'],
      ["/api/dramas/episodes/:episode/script", '{"script":null}'],
      ["/api/dramas/episodes/:episode/script", '{"script":{}}'],
      ["/__dev/faults", '{"op":"drama.list","kind":"delay","ms":-1}'],
      ["/__dev/faults", '{"op":"drama.list","kind":"delay","ms":1e12}'],
      ["/__dev/faults", '{"op":"drama.list","kind":"error","times":1.5}'],
      ["/__dev/faults", '{"op":"drama.list","kind":"error","error":5}'],
      ["/__dev/accounts", '{"email":"a@b.cc","password":"secret1","balance_yuan":-1}'],
      ["/__dev/balance", '{"email":"a@b.cc","balance_yuan":"5"}'],
      ["/__dev/balance", '{"email":"a@b.cc","balance_yuan":1e20}'],
    ])("%s refuses %s in Chinese", async (template, body) => {
      const path = template.replace(/:(drama|episode)/, (_, key: "drama" | "episode") =>
        String(ids[key]),
      );
      const { status, answer } = await refusal(path, body);
      expect({ status, ok: answer.ok }).toEqual({ status: 200, ok: false });
      expect(answer.error).toMatch(CHINESE);
    });

    it("started or charged nothing for any of it", async () => {
      const after = await service.call("GET", "/api/platform/balance", undefined, token);
      expect(after.balance_yuan).toBe(balanceBefore);
      const shot = `/api/dramas/shots/${ids.shot}/image`;
      expect((await service.call("GET", shot, undefined, token)).status).toBe("none");
      const drama = await service.call("GET", `/api/dramas/${ids.drama}`, undefined, token);
      expect(drama.drama.episodes).toHaveLength(1);
    });
  });

  it("refuses a body over the size limit without reading it all", async () => {
    const response = await post("/api/platform/login", `{"email":"${"a".repeat(1100 * 1024)}"}`);
    expect(response.status).toBe(413);
    expect(await response.json()).toEqual({ ok: false, error: "请求内容过大" });
  });

  it("answers an unknown path with JSON, not HTML", async () => {
    const response = await fetch(`${service.url}/api/nothing`);
    expect(response.status).toBe(404);
    expect(await response.json()).toEqual({ ok: false, error: "接口不存在" });
  });

  it.each(["http://[/api/dramas", "http://x:99999/api/dramas", "//host/api/dramas"])(
    "answers the request target %s with a JSON 404, not a crash",
    async (target) => {
      const reply = await new Promise<string>((resolve) => {
        const socket = connect(service.port, "127.0.0.1", () =>
          socket.write(`GET ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`),
        );
        let text = "";
        socket.on("data", (chunk: Buffer) => (text += chunk.toString()));
        socket.on("close", () => resolve(text));
      });
      expect(reply).toMatch(/^HTTP\/1\.1 404 /);
      expect(reply.split("\r\n\r\n")[1]).toBe('{"ok":false,"error":"接口不存在"}');
    },
  );

  it.each([
    ["GET", "/api/dramas/999", "短剧不存在"],
    ["GET", "/api/dramas/abc", "短剧不存在"],
    ["GET", "/api/dramas/1e3", "短剧不存在"],
    ["POST", "/api/dramas/999/episodes", "短剧不存在"],
    ["POST", "/api/dramas/999/suggest-episode", "短剧不存在"],
    ["POST", "/api/dramas/999/gen-all-images", "短剧不存在"],
    ["GET", "/api/dramas/999/characters", "短剧不存在"],
    ["POST", "/api/dramas/999/characters", "短剧不存在"],
    ["GET", "/api/dramas/episodes/999/script", "剧集不存在"],
    ["POST", "/api/dramas/episodes/999/script", "剧集不存在"],
    ["POST", "/api/dramas/episodes/999/split", "剧集不存在"],
    ["POST", "/api/dramas/shots/999/image", "分镜不存在"],
    ["GET", "/api/dramas/shots/-1/image", "分镜不存在"],
    ["POST", "/api/dramas/characters/999/image", "人物不存在"],
    ["GET", "/api/dramas/characters/999/image", "人物不存在"],
  ])("%s %s names the missing record", async (method, path, error) => {
    const answer = await service.call(method, path, method === "POST" ? {} : undefined, token);
    expect(answer).toEqual({ ok: false, error });
  });
});

describe("development controls", () => {
  const rawRequest = (path: string) =>
    new Promise<string>((resolve) => {
      const req = request(`${service.url}${path}`, {
        headers: { authorization: `Bearer ${token}` },
      });
      req.on("response", () => resolve("answered"));
      req.on("error", (error) => resolve((error as NodeJS.ErrnoException).code ?? "error"));
      req.end();
    });

  it.each([
    ["error", 200, '{"ok":false,"error":"服务繁忙"}'],
    ["http500", 500, '{"ok":false,"error":"服务繁忙"}'],
    ["nonjson", 200, "<!DOCTYPE html>"],
    ["empty", 200, ""],
  ])("fault %s answers as scripted, for the named operation only", async (kind, status, start) => {
    await service.call("POST", "/__dev/faults", { op: "auth.balance", kind, error: "服务繁忙" });
    const response = await fetch(`${service.url}/api/platform/balance`, {
      headers: { authorization: `Bearer ${token}`, origin: ORIGIN },
    });
    expect(response.status).toBe(status);
    expect((await response.text()).startsWith(start)).toBe(true);
    expect(response.headers.get("access-control-allow-origin")).toBe(ORIGIN);
    expect((await service.call("GET", "/api/dramas", undefined, token)).ok).toBe(true);
  });

  it("applies a fault for `times` calls, and until cleared without it", async () => {
    await service.call("POST", "/__dev/faults", { op: "drama.list", kind: "error", times: 2 });
    const answers = [];
    for (let i = 0; i < 3; i++)
      answers.push((await service.call("GET", "/api/dramas", undefined, token)).ok);
    expect(answers).toEqual([false, false, true]);

    await service.call("POST", "/__dev/faults", { op: "drama.list", kind: "error" });
    for (let i = 0; i < 3; i++) {
      expect((await service.call("GET", "/api/dramas", undefined, token)).error).toBe("模拟故障");
    }
    await service.call("DELETE", "/__dev/faults");
    expect((await service.call("GET", "/api/dramas", undefined, token)).ok).toBe(true);
  });

  it("resets the connection, and delays before answering normally", async () => {
    await service.call("POST", "/__dev/faults", { op: "auth.balance", kind: "reset", times: 1 });
    expect(await rawRequest("/api/platform/balance")).toBe("ECONNRESET");

    await service.call("POST", "/__dev/faults", {
      op: "auth.balance",
      kind: "delay",
      ms: 150,
      times: 1,
    });
    const started = Date.now();
    const answer = await service.call("GET", "/api/platform/balance", undefined, token);
    expect(answer.ok).toBe(true);
    expect(Date.now() - started).toBeGreaterThanOrEqual(140);
  });

  // The answer's headers and half its body arrive; then the connection drops, or stays silent.
  it.each([
    ["cut", "ECONNRESET|aborted"],
    ["stall", "silent"],
  ])("%s sends half of the real answer, announced whole", async (kind, end) => {
    await service.call("POST", "/__dev/faults", { op: "auth.balance", kind, times: 1 });
    const seen = await new Promise<{ announced: number; got: string; end: string }>((resolve) => {
      let got = "";
      let announced = 0;
      const req = request(`${service.url}/api/platform/balance`, {
        headers: { authorization: `Bearer ${token}` },
      });
      req.on("response", (res) => {
        announced = Number(res.headers["content-length"]);
        res.on("data", (chunk: Buffer) => {
          got += chunk.toString("latin1");
          // Half is in: a stalled answer sends nothing more, so the test leaves it.
          if (kind === "stall" && got.length >= Math.floor(announced / 2)) {
            setTimeout(() => {
              resolve({ announced, got, end: "silent" });
              req.destroy();
            }, 200);
          }
        });
        res.on("aborted", () => resolve({ announced, got, end: "aborted" }));
        res.on("error", (error) =>
          resolve({ announced, got, end: (error as NodeJS.ErrnoException).code ?? "error" }),
        );
      });
      req.on("error", (error) =>
        resolve({ announced, got, end: (error as NodeJS.ErrnoException).code ?? "error" }),
      );
      req.end();
    });
    expect(seen.end).toMatch(new RegExp(`^(${end})$`));
    expect(seen.got.length).toBe(Math.floor(seen.announced / 2));
    expect(seen.got.startsWith('{"ok":true,')).toBe(true);
  });

  it("tells genScript and saveScript apart by the body", async () => {
    await service.call("POST", "/__dev/faults", {
      op: "drama.saveScript",
      kind: "error",
      error: "存不了",
    });
    const save = await service.call(
      "POST",
      "/api/dramas/episodes/999999/script",
      { script: "x" },
      token,
    );
    const generate = await service.call("POST", "/api/dramas/episodes/999999/script", {}, token);
    expect(save.error).toBe("存不了");
    expect(generate.error).toBe("剧集不存在");
  });

  it.each([
    [{ op: "drama.nothing", kind: "error" }, "op 不是已知操作"],
    [
      { op: "drama.list", kind: "explode" },
      "kind 需为 error, http500, nonjson, empty, delay, reset, cut, stall 之一",
    ],
    [{ op: "drama.list", kind: "error", times: 0 }, "times 需为正整数"],
  ])("refuses a malformed fault %j", async (body, error) => {
    expect(await service.call("POST", "/__dev/faults", body)).toEqual({ ok: false, error });
  });

  /** A request with exactly these headers (Host included), as a browser or a rebinding page sends it. */
  const rawCall = (method: string, path: string, headers: Record<string, string>, body = "") =>
    new Promise<{ status: number; cors: string | undefined; body: Json }>((resolve, reject) => {
      const req = request(`${service.url}${path}`, { method, headers }, (res) => {
        let text = "";
        res.on("data", (chunk: Buffer) => (text += chunk.toString()));
        res.on("end", () =>
          resolve({
            status: res.statusCode ?? 0,
            cors: res.headers["access-control-allow-origin"] as string | undefined,
            body: text ? (JSON.parse(text) as Json) : {},
          }),
        );
      });
      req.on("error", reject);
      req.end(body);
    });

  it.each([
    ["a page of another origin", "GET", "/__dev/requests", { origin: "http://127.0.0.1:5173" }],
    ["a page of the app itself", "POST", "/__dev/accounts", { origin: "app://localhost" }],
    ["a sandboxed page", "POST", "/__dev/accounts", { origin: "null" }],
    ["a preflight", "OPTIONS", "/__dev/reset", { origin: ORIGIN }],
    ["another host name for loopback", "POST", "/__dev/accounts", { host: "localhost:PORT" }],
    ["a rebound host name", "POST", "/__dev/accounts", { host: "rebind.example:PORT" }],
    ["our address on another port", "POST", "/__dev/accounts", { host: "127.0.0.1:1" }],
  ])("refuses %s and does nothing", async (_, method, path, headers) => {
    const email = uniqueEmail();
    const sent: Record<string, string> = { "content-type": "application/json" };
    for (const [name, value] of Object.entries(headers)) {
      sent[name] = value.replace("PORT", String(service.port));
    }
    const body = JSON.stringify({ email, password: "secret123" });
    const answer = await rawCall(method, path, sent, body);
    expect(answer).toEqual({
      status: 403,
      cors: undefined,
      body: { ok: false, error: "开发接口只接受本机工具直接访问,不接受网页发来的请求" },
    });
    const login = await service.call("POST", "/api/platform/login", {
      email,
      password: "secret123",
    });
    expect(login.error).toBe("邮箱或密码错误");
    // Nothing was wiped either.
    expect((await service.call("GET", "/api/platform/balance", undefined, token)).ok).toBe(true);
  });

  it("answers a local tool naming our own address", async () => {
    const answer = await rawCall("GET", "/__dev/outbox?email=a@b.cc", {
      host: `127.0.0.1:${service.port}`,
    });
    expect(answer).toMatchObject({ status: 200, body: { ok: true, messages: [] } });
  });

  it("keeps no password or token in the request log", async () => {
    await service.call("DELETE", "/__dev/requests");
    const email = uniqueEmail();
    const bodies = [
      JSON.stringify({ email, password: "first-Secret1" }),
      JSON.stringify({ email, password: "second-Secret2", display_name: "林" }),
      `{"email":"${email}","password":"broken-Secret3"`,
    ];
    await service.call("POST", "/api/platform/login", bodies[0]);
    await service.call("POST", "/api/platform/register", bodies[1]);
    await service.call("POST", "/api/platform/login", bodies[2]);
    await service.call("GET", "/api/platform/balance", undefined, token);
    const { requests } = await service.call("GET", "/__dev/requests");
    const text = JSON.stringify(requests);
    for (const secret of ["first-Secret1", "second-Secret2", "broken-Secret3", token]) {
      expect(text).not.toContain(secret);
    }
    expect(requests.map((r: Json) => r.body)).toEqual([
      JSON.stringify({ email, password: "[redacted]" }),
      JSON.stringify({ email, password: "[redacted]", display_name: "林" }),
      "[redacted]",
      "",
    ]);
    expect(requests[3].headers.authorization).toBe("Bearer [redacted]");
  });

  it("bounds the request log in bytes, dropping the oldest", async () => {
    const own = await serve();
    onTestFinished(() => own.close());
    const big = "x".repeat(900 * 1024);
    for (let i = 1; i <= 8; i++) {
      await fetch(`${own.url}/api/dramas/${i}/episodes`, { method: "POST", body: big });
    }
    const { requests } = await own.call("GET", "/__dev/requests");
    const bytes = requests.reduce((sum: number, r: Json) => sum + r.body.length, 0);
    expect(bytes).toBeLessThanOrEqual(4 * 1024 * 1024);
    expect(requests.at(-1).path).toBe("/api/dramas/8/episodes");
    expect(requests[0].path).not.toBe("/api/dramas/1/episodes");
  });

  it("keeps no request log without the development controls", async () => {
    const add = vi.spyOn(RequestLog.prototype, "add");
    onTestFinished(() => add.mockRestore());
    const plain = await serve({ devControls: false });
    onTestFinished(() => plain.close());
    await fetch(`${plain.url}/api/platform/login`, {
      method: "POST",
      body: JSON.stringify({ email: "a@b.cc", password: "secret1" }),
    });
    expect(add).not.toHaveBeenCalled();
  });

  it("logs every other request with its exact raw body and lower-cased headers", async () => {
    await service.call("DELETE", "/__dev/requests");
    await fetch(`${service.url}/api/dramas/episodes/5/script`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
      body: "{}",
    });
    await fetch(`${service.url}/api/dramas/shots/7/image`, { method: "POST" });
    const { requests } = await service.call("GET", "/__dev/requests");
    expect(
      requests.map((r: { method: string; path: string; body: string }) => [
        r.method,
        r.path,
        r.body,
      ]),
    ).toEqual([
      ["POST", "/api/dramas/episodes/5/script", "{}"],
      ["POST", "/api/dramas/shots/7/image", ""],
    ]);
    expect(requests[0].headers["content-type"]).toBe("application/json");
    // The token itself is never kept: the log is readable by anything local.
    expect(requests[0].headers.authorization).toBe("Bearer [redacted]");
    await service.call("DELETE", "/__dev/requests");
    expect((await service.call("GET", "/__dev/requests")).requests).toEqual([]);
  });

  it("sets a balance and wipes everything on reset", async () => {
    const own = await serve();
    try {
      const { email, token: ownToken } = await own.account();
      expect(await own.call("POST", "/__dev/balance", { email, balance_yuan: 1.23 })).toEqual({
        ok: true,
      });
      expect(
        (await own.call("GET", "/api/platform/balance", undefined, ownToken)).balance_yuan,
      ).toBe(1.23);
      await own.call("POST", "/__dev/faults", { op: "drama.list", kind: "error" });
      expect(await own.call("POST", "/__dev/reset")).toEqual({ ok: true });
      expect((await own.call("GET", "/__dev/requests")).requests).toEqual([]);
      expect((await own.call("GET", "/api/platform/balance", undefined, ownToken)).error).toContain(
        "会话",
      );
      expect((await own.call("GET", `/__dev/outbox?email=${email}`)).messages).toEqual([]);
      const login = await own.call("POST", "/api/platform/login", { email, password: "secret123" });
      expect(login.error).toBe("邮箱或密码错误");
    } finally {
      await own.close();
    }
  });

  it("does not exist unless turned on", async () => {
    const plain = await serve({ devControls: false });
    try {
      for (const path of ["/__dev/outbox?email=a@b.c", "/__dev/requests"]) {
        const response = await fetch(plain.url + path);
        expect(response.status).toBe(404);
        expect(await response.json()).toEqual({ ok: false, error: "接口不存在" });
      }
    } finally {
      await plain.close();
    }
  });
});
