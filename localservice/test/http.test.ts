import { request } from "node:http";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { serve, type TestService } from "./helpers.js";

let service: TestService;
let token: string;

beforeAll(async () => {
  service = await serve();
  ({ token } = await service.account());
});
afterAll(() => service.close());
afterEach(() => service.call("DELETE", "/__dev/faults"));

const ORIGIN = "plotloom://localhost";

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

  it("tells genScript and saveScript apart by the body", async () => {
    await service.call("POST", "/__dev/faults", {
      op: "drama.saveScript",
      kind: "error",
      error: "存不了",
    });
    const save = await service.call(
      "POST",
      "/api/dramas/episodes/1/script",
      { script: "x" },
      token,
    );
    const generate = await service.call("POST", "/api/dramas/episodes/1/script", {}, token);
    expect(save.error).toBe("存不了");
    expect(generate.error).toBe("剧集不存在");
  });

  it.each([
    [{ op: "drama.nothing", kind: "error" }, "op 不是已知操作"],
    [
      { op: "drama.list", kind: "explode" },
      "kind 需为 error, http500, nonjson, empty, delay, reset 之一",
    ],
    [{ op: "drama.list", kind: "error", times: 0 }, "times 需为正整数"],
  ])("refuses a malformed fault %j", async (body, error) => {
    expect(await service.call("POST", "/__dev/faults", body)).toEqual({ ok: false, error });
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
    expect(requests[0].headers.authorization).toBe(`Bearer ${token}`);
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
