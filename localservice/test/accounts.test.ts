import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { serve, uniqueEmail, type TestService } from "./helpers.js";

let now = Date.UTC(2026, 0, 1);
let service: TestService;

beforeAll(async () => {
  service = await serve({ clock: () => now, sessionTtlSeconds: 60 });
});
afterAll(() => service.close());

const latestCode = async (email: string): Promise<string> => {
  const outbox = await service.call("GET", `/__dev/outbox?email=${encodeURIComponent(email)}`);
  return outbox.messages.at(-1).code;
};

describe("registration, verification and sign-in", () => {
  it("registers, verifies with the mailed code, signs in and reads the new account", async () => {
    const email = uniqueEmail();
    const register = { email, password: "secret1", display_name: "林晚" };
    expect(await service.call("POST", "/api/platform/register", register)).toEqual({ ok: true });
    const code = await latestCode(email);
    expect(code).toMatch(/^[0-9]{6}$/);

    const early = await service.call("POST", "/api/platform/login", { email, password: "secret1" });
    expect(early).toEqual({ ok: false, error: "邮箱尚未验证,请先完成验证" });

    expect(await service.call("POST", "/api/platform/verify", { email, code })).toEqual({
      ok: true,
    });
    const login = await service.call("POST", "/api/platform/login", { email, password: "secret1" });
    expect(login.token).toMatch(/^[A-Za-z0-9_-]{43}$/);

    const balance = await service.call("GET", "/api/platform/balance", undefined, login.token);
    expect(balance).toMatchObject({ ok: true, display_name: "林晚", balance_yuan: 5 });
  });

  it("resend issues a fresh code and the old one stops working", async () => {
    const email = uniqueEmail();
    await service.call("POST", "/api/platform/register", { email, password: "secret1" });
    const first = await latestCode(email);
    expect(await service.call("POST", "/api/platform/resend", { email })).toEqual({ ok: true });
    const second = await latestCode(email);
    const outbox = await service.call("GET", `/__dev/outbox?email=${email}`);
    expect(outbox.messages).toHaveLength(2);
    if (first !== second) {
      const stale = await service.call("POST", "/api/platform/verify", { email, code: first });
      expect(stale.ok).toBe(false);
    }
    expect(await service.call("POST", "/api/platform/verify", { email, code: second })).toEqual({
      ok: true,
    });
  });

  it("refuses a code that has expired, and one guessed too often", async () => {
    const email = uniqueEmail();
    await service.call("POST", "/api/platform/register", { email, password: "secret1" });
    const code = await latestCode(email);
    now += 11 * 60 * 1000;
    const late = await service.call("POST", "/api/platform/verify", { email, code });
    expect(late).toEqual({ ok: false, error: "验证码已过期,请点重发获取新验证码" });

    await service.call("POST", "/api/platform/resend", { email });
    const fresh = await latestCode(email);
    const wrong = fresh === "000000" ? "000001" : "000000";
    for (let i = 0; i < 5; i++) {
      expect(
        (await service.call("POST", "/api/platform/verify", { email, code: wrong })).error,
      ).toBe("验证码错误");
    }
    const locked = await service.call("POST", "/api/platform/verify", { email, code: fresh });
    expect(locked).toEqual({ ok: false, error: "验证码已失效,请点重发获取新验证码" });
  });

  it.each([
    ["an address without @", { email: "nobody", password: "secret1" }, "请填写正确的邮箱"],
    ["a password of 5 characters", { email: "x@example.com", password: "12345" }, "密码至少 6 位"],
    ["a password that is not text", { email: "x@example.com", password: 123456 }, "密码至少 6 位"],
    [
      "a password of 129 characters",
      { email: "x@example.com", password: "p".repeat(129) },
      "密码最多 128 位",
    ],
    ["no body members", {}, "请填写正确的邮箱"],
    [
      "a nickname of 33 characters",
      { email: "x@example.com", password: "secret1", display_name: "名".repeat(33) },
      "昵称需为 1 到 32 个字",
    ],
  ])("register refuses %s", async (_, body, error) => {
    expect(await service.call("POST", "/api/platform/register", body)).toEqual({
      ok: false,
      error,
    });
  });

  it("refuses a second registration of a verified address and a wrong password", async () => {
    const { email } = await service.account();
    const again = await service.call("POST", "/api/platform/register", {
      email,
      password: "other12",
    });
    expect(again).toEqual({ ok: false, error: "该邮箱已注册,请直接登录" });
    const wrong = await service.call("POST", "/api/platform/login", { email, password: "wrong12" });
    expect(wrong).toEqual({ ok: false, error: "邮箱或密码错误" });
    const unknown = await service.call("POST", "/api/platform/login", {
      email: uniqueEmail(),
      password: "secret123",
    });
    expect(unknown).toEqual({ ok: false, error: "邮箱或密码错误" });
  });
});

describe("registration against intruders", () => {
  const register = (body: object) => service.call("POST", "/api/platform/register", body);
  const verify = (email: string, code: string) =>
    service.call("POST", "/api/platform/verify", { email, code });
  const resend = (email: string) => service.call("POST", "/api/platform/resend", { email });
  const login = (email: string, password: string) =>
    service.call("POST", "/api/platform/login", { email, password });

  it("keeps the first password of an address waiting for verification", async () => {
    const email = uniqueEmail();
    await register({ email, password: "owner-pw1", display_name: "主人" });
    // A stranger registers the same address again before its owner verifies it.
    expect(await register({ email, password: "intruder1", display_name: "路人" })).toEqual({
      ok: true,
    });
    expect(await verify(email, await latestCode(email))).toEqual({ ok: true });
    expect(await login(email, "intruder1")).toEqual({ ok: false, error: "邮箱或密码错误" });
    const owner = await login(email, "owner-pw1");
    const balance = await service.call("GET", "/api/platform/balance", undefined, owner.token);
    expect(balance.display_name).toBe("主人");
  });

  it("counts wrong codes per account across resends, and refuses even the right one then", async () => {
    const email = uniqueEmail();
    await register({ email, password: "secret1" });
    const wrongFor = (code: string) => (code === "000000" ? "000001" : "000000");
    // Four wrong tries a code, a fresh code each time: the per-code count alone never locks.
    const answers: string[] = [];
    for (let round = 0; round < 3; round++) {
      if (round > 0) expect(await resend(email)).toEqual({ ok: true });
      const code = await latestCode(email);
      for (let i = 0; i < 4; i++) answers.push((await verify(email, wrongFor(code))).error);
    }
    expect(answers.slice(0, 10)).toEqual(Array(10).fill("验证码错误"));
    expect(answers.slice(10)).toEqual(Array(2).fill("验证码错误次数过多,请 60 分钟后再试"));
    const right = await latestCode(email);
    expect(await verify(email, right)).toEqual({
      ok: false,
      error: "验证码错误次数过多,请 60 分钟后再试",
    });

    // An hour on, the count has run out; the code too, so a fresh one is needed.
    now += 61 * 60 * 1000;
    expect(await resend(email)).toEqual({ ok: true });
    expect(await verify(email, await latestCode(email))).toEqual({ ok: true });
  });

  it("sends at most five codes an hour to one address", async () => {
    const email = uniqueEmail();
    await register({ email, password: "secret1" });
    for (let i = 0; i < 3; i++) expect(await resend(email)).toEqual({ ok: true });
    expect(await register({ email, password: "secret1" })).toEqual({ ok: true });
    const refused = { ok: false, error: "验证码发送过于频繁,请 60 分钟后再试" };
    expect(await resend(email)).toEqual(refused);
    expect(await register({ email, password: "secret1" })).toEqual(refused);
    const outbox = await service.call("GET", `/__dev/outbox?email=${email}`);
    expect(outbox.messages).toHaveLength(5);

    now += 30 * 60 * 1000;
    expect((await resend(email)).error).toBe("验证码发送过于频繁,请 30 分钟后再试");
    now += 31 * 60 * 1000;
    expect(await resend(email)).toEqual({ ok: true });
  });
});

describe("sessions", () => {
  it.each([
    ["no token", undefined],
    ["an unknown token", "x".repeat(43)],
  ])("refuses %s with a text naming the session", async (_, token) => {
    const answer = await service.call("GET", "/api/platform/balance", undefined, token);
    expect(answer.ok).toBe(false);
    expect(answer.error).toContain("会话");
  });

  it("expires a session after its lifetime, for every signed-in operation", async () => {
    const { token } = await service.account();
    now += 59 * 1000;
    expect((await service.call("GET", "/api/dramas", undefined, token)).ok).toBe(true);
    now += 2 * 1000;
    for (const [method, path] of [
      ["GET", "/api/platform/balance"],
      ["GET", "/api/dramas"],
      ["POST", "/api/dramas/create"],
    ] as const) {
      const answer = await service.call(method, path, method === "GET" ? undefined : {}, token);
      expect(answer).toEqual({ ok: false, error: "会话已失效,请重新登录" });
    }
  });
});

describe("settings", () => {
  it("offers video channels with one default and stores settings and nickname", async () => {
    const { email, token } = await service.account();
    const before = await service.call("GET", "/api/platform/settings", undefined, token);
    expect(before.settings).toBeUndefined();
    expect(before.video_channels.filter((c: { is_default: boolean }) => c.is_default)).toHaveLength(
      1,
    );
    expect(before.profile).toEqual({ email, display_name: "测试", balance_yuan: 5 });

    const settings = {
      video: { channel_id: null, ratio: "16:9", resolution: "1080p", duration: 8 },
      image: { style: "国风", quality: "high" },
    };
    const saved = await service.call(
      "POST",
      "/api/platform/settings",
      { settings, display_name: "  新名字 " },
      token,
    );
    expect(saved).toEqual({ ok: true });
    const after = await service.call("GET", "/api/platform/settings", undefined, token);
    expect(after.settings).toEqual(settings);
    expect(after.profile.display_name).toBe("新名字");
    const balance = await service.call("GET", "/api/platform/balance", undefined, token);
    expect(balance.display_name).toBe("新名字");
  });

  it("refuses deeply nested settings in Chinese instead of failing", async () => {
    const { token } = await service.account();
    const depth = 20_000;
    const nested = `${'{"a":'.repeat(depth)}1${"}".repeat(depth)}`;
    for (const body of [`{"settings":${nested}}`, `{"settings":{"video":${"[".repeat(depth)}]}}`]) {
      const response = await fetch(`${service.url}/api/platform/settings`, {
        method: "POST",
        headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
        body,
      });
      expect(response.status).toBe(200);
      expect(await response.json()).toEqual({ ok: false, error: "请求格式错误" });
    }
    const after = await service.call("GET", "/api/platform/settings", undefined, token);
    expect(after.settings).toBeUndefined();
  });

  it.each([
    ["settings that are not an object", { settings: "dark" }, "设置格式错误"],
    ["a video part that is a list", { settings: { video: [] } }, "设置格式错误"],
    ["an empty nickname", { display_name: "   " }, "昵称需为 1 到 32 个字"],
  ])("refuses %s", async (_, body, error) => {
    const { token } = await service.account();
    expect(await service.call("POST", "/api/platform/settings", body, token)).toEqual({
      ok: false,
      error,
    });
  });
});
