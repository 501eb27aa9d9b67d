import { afterAll, beforeAll, describe, expect, it, onTestFinished } from "vitest";
import { serve, until, writtenDrama, type Json, type TestService } from "./helpers.js";

let service: TestService;

beforeAll(async () => {
  service = await serve();
});
afterAll(() => service.close());

const get = (path: string, token: string) => service.call("GET", path, undefined, token);
const post = (path: string, token: string, body?: unknown) =>
  service.call("POST", path, body, token);

describe("creating a drama", () => {
  it("answers at once, then writes the world, the screenplays one by one and the cover", async () => {
    // Held, the work finishes one piece at a time, so every state can be seen.
    const slow = await serve({ allowOrigins: ["plotloom://localhost"] });
    onTestFinished(() => slow.close());
    const get = (path: string, token: string) => slow.call("GET", path, undefined, token);
    const { token } = await slow.account();
    slow.hold();
    const created = await slow.call(
      "POST",
      "/api/dramas/create",
      {
        title: "重生之复仇千金",
        logline: "被害死的豪门千金重生回三年前",
        genre: ["复仇", "重生"],
        episode_count: 3,
        duration_sec: 90,
      },
      token,
    );
    expect(created).toEqual({ ok: true, drama_id: expect.any(Number) });

    const first = (await get(`/api/dramas/${created.drama_id}`, token)).drama;
    expect(first).toMatchObject({ status: "generating", cover_pending: true, style_prompt: "" });
    expect(first.episodes.map((e: Json) => e.status)).toEqual(["queued", "queued", "queued"]);

    // One screenplay at a time, in order, after the world document.
    const seen = new Set<string>();
    let done = first;
    while (done.status !== "review" || done.cover_pending) {
      await slow.step();
      done = (await get(`/api/dramas/${created.drama_id}`, token)).drama;
      seen.add(done.episodes.map((e: Json) => e.status).join(","));
    }
    slow.release();
    expect([...seen]).toEqual([
      "generating,queued,queued",
      "review,generating,queued",
      "review,review,generating",
      "review,review,review",
    ]);
    expect(done.style_prompt).toMatch(/^# 《重生之复仇千金》世界观/);
    expect(done.style_prompt).toMatch(/^\*\*.+ \/ 女主 · \d+岁\*\*$/m);
    expect(done.episodes).toEqual(
      [1, 2, 3].map((no) =>
        expect.objectContaining({ episode_no: no, status: "review", has_script: true, shots: [] }),
      ),
    );
    expect(done.jobs.map((j: Json) => [j.title, j.state, j.cost])).toEqual([
      ["第3集 剧本", "done", 0.2],
      ["第2集 剧本", "done", 0.2],
      ["第1集 剧本", "done", 0.2],
    ]);
    expect(done.cover_url).toMatch(new RegExp(`^${slow.url}/media/covers/`));

    const cover = await fetch(done.cover_url, { headers: { origin: "plotloom://localhost" } });
    expect(cover.headers.get("content-type")).toBe("image/svg+xml");
    expect(cover.headers.get("access-control-allow-origin")).toBe("plotloom://localhost");
    const svg = await cover.text();
    expect(svg).toContain('viewBox="0 0 600 800"');
    expect(svg).toContain("重生之复仇千金");

    const balance = await get("/api/platform/balance", token);
    expect(balance.balance_yuan).toBe(4.4);
    const list = await get("/api/dramas", token);
    expect(list.dramas).toEqual([
      expect.objectContaining({
        id: created.drama_id,
        title: "重生之复仇千金",
        genre: ["复仇", "重生"],
        status: "review",
        episode_count: 3,
      }),
    ]);
  });

  it("writes six episodes by default and leaves later ones pending", async () => {
    const { token } = await service.account({ balance_yuan: 100 });
    const fresh = await writtenDrama(service, token, { title: "长剧", logline: "一个很长的故事" });
    expect(fresh.episodes).toHaveLength(6);
    const long = await writtenDrama(service, token, {
      title: "长剧",
      logline: "一个很长的故事",
      episode_count: 8,
    });
    expect(long.episodes.map((e: Json) => e.status)).toEqual([
      ...Array(6).fill("review"),
      "pending",
      "pending",
    ]);
  });

  it("builds the screenplay text from the drama: same input, same text", async () => {
    const { token } = await service.account();
    const a = await writtenDrama(service, token);
    const b = await writtenDrama(service, token);
    const scriptOf = async (drama: Json) =>
      (await get(`/api/dramas/episodes/${drama.episodes[0].id}/script`, token)).script as string;
    const [textA, textB] = [await scriptOf(a), await scriptOf(b)];
    expect(textA).not.toBe(textB); // another id gives another drama
    expect(textA).toMatch(/^(第1场 .+|【第一场 .+】)$/m);
    expect(textA).toMatch(/^旁白：/m);
    expect(textA).toMatch(/^（.+）$/m);
    expect(textA).toMatch(/^[^：]{1,8}：.+$/m);
  });

  it.each([
    ["no title", { logline: "x" }, "请填写剧名和一句话故事"],
    ["a blank logline", { title: "剧", logline: "   " }, "请填写剧名和一句话故事"],
    ["a title of 41 characters", { title: "剧".repeat(41), logline: "x" }, "剧名最多 40 个字"],
    [
      "a logline of 301 characters",
      { title: "剧", logline: "故".repeat(301) },
      "一句话故事最多 300 个字",
    ],
    ["genres that are not a list", { title: "剧", logline: "x", genre: "复仇" }, "题材最多 8 个"],
    [
      "an episode count of 0",
      { title: "剧", logline: "x", episode_count: 0 },
      "集数需为 1 到 100 的整数",
    ],
    [
      "an episode count of 2.5",
      { title: "剧", logline: "x", episode_count: 2.5 },
      "集数需为 1 到 100 的整数",
    ],
    [
      "a duration that is text",
      { title: "剧", logline: "x", duration_sec: "90" },
      "每集时长需在 10 秒到 60 分钟之间",
    ],
  ])("refuses %s", async (_, body, error) => {
    const { token } = await service.account();
    expect(await post("/api/dramas/create", token, body)).toEqual({ ok: false, error });
  });

  it("treats a null duration (an unreadable number in the form) as absent", async () => {
    const { token } = await service.account();
    const created = await post("/api/dramas/create", token, {
      title: "剧",
      logline: "x",
      duration_sec: null,
    });
    expect(created.ok).toBe(true);
  });

  it("keeps each account's dramas to itself", async () => {
    const owner = await service.account();
    const other = await service.account();
    const drama = await writtenDrama(service, owner.token);
    expect(await get(`/api/dramas/${drama.id}`, other.token)).toEqual({
      ok: false,
      error: "短剧不存在",
    });
    expect(await get(`/api/dramas/episodes/${drama.episodes[0].id}/script`, other.token)).toEqual({
      ok: false,
      error: "剧集不存在",
    });
    expect((await get("/api/dramas", other.token)).dramas).toEqual([]);
  });
});

describe("episodes and screenplays", () => {
  it("suggests a synopsis and adds an episode whose screenplay is then written", async () => {
    const { token } = await service.account();
    const drama = await writtenDrama(service, token);
    const suggestion = await post(`/api/dramas/${drama.id}/suggest-episode`, token);
    expect(suggestion.synopsis).toEqual(expect.any(String));
    expect(suggestion.synopsis.length).toBeGreaterThan(8);

    expect(await post(`/api/dramas/${drama.id}/episodes`, token, { synopsis: "  " })).toEqual({
      ok: false,
      error: "请用一句话写下这一集的剧情",
    });
    expect(
      (await post(`/api/dramas/${drama.id}/episodes`, token, { synopsis: suggestion.synopsis })).ok,
    ).toBe(true);
    const after = await until(
      async () => (await get(`/api/dramas/${drama.id}`, token)).drama,
      (d) => d.episodes.length === 3 && d.episodes[2].status === "review",
    );
    expect(after.episodes[2]).toMatchObject({
      episode_no: 3,
      title: expect.stringMatching(/^第3集 /),
      has_script: true,
    });
    const script = (await get(`/api/dramas/episodes/${after.episodes[2].id}/script`, token)).script;
    expect(script).toContain(suggestion.synopsis.slice(0, 20));
  });

  it("generates within the request, saves text as given and charges only the writing", async () => {
    const { token } = await service.account();
    const drama = await writtenDrama(service, token);
    const episode = drama.episodes[0].id;
    const before = (await get("/api/platform/balance", token)).balance_yuan;
    const generated = await post(`/api/dramas/episodes/${episode}/script`, token, {});
    expect(generated.script).toMatch(/^旁白：/m);
    expect(generated.script).not.toBe(
      (await get(`/api/dramas/episodes/${drama.episodes[1].id}/script`, token)).script,
    );
    expect((await get(`/api/dramas/episodes/${episode}/script`, token)).script).toBe(
      generated.script,
    );

    const text = "  第1场 天台 夜 外\n林晚：你来了。\n";
    expect(await post(`/api/dramas/episodes/${episode}/script`, token, { script: text })).toEqual({
      ok: true,
    });
    expect((await get(`/api/dramas/episodes/${episode}/script`, token)).script).toBe(text);
    expect(await post(`/api/dramas/episodes/${episode}/script`, token, { script: " \n" })).toEqual({
      ok: false,
      error: "剧本不能为空,且不超过 5 万字",
    });

    const after = (await get("/api/platform/balance", token)).balance_yuan;
    expect(Math.round((before - after) * 100)).toBe(20);
    const jobs = (await get(`/api/dramas/${drama.id}`, token)).drama.jobs;
    expect(jobs[0]).toMatchObject({ title: "第1集 剧本", state: "done", cost: 0.2 });
  });

  it("writes a queued episode in the request and its background job does not charge again", async () => {
    const { token } = await service.account({ balance_yuan: 10 });
    service.hold();
    const created = await post("/api/dramas/create", token, {
      title: "剧",
      logline: "x",
      episode_count: 3,
    });
    const drama = (await get(`/api/dramas/${created.drama_id}`, token)).drama;
    const last = drama.episodes[2];
    expect(last.status).toBe("queued");
    expect((await post(`/api/dramas/episodes/${last.id}/script`, token, {})).ok).toBe(true);
    service.release();
    const done = await until(
      async () => (await get(`/api/dramas/${drama.id}`, token)).drama,
      (d) => d.status === "review",
    );
    expect(done.jobs.filter((j: Json) => j.title === "第3集 剧本")).toHaveLength(1);
    const balance = await get("/api/platform/balance", token);
    expect(balance.balance_yuan).toBe(9.4);
  });

  it("lets a saved screenplay replace one still waiting to be written", async () => {
    const slow = await serve({ speed: 0.001 });
    onTestFinished(() => slow.close());
    const { token } = await slow.account();
    const body = { title: "剧", logline: "x", episode_count: 3 };
    const created = await slow.call("POST", "/api/dramas/create", body, token);
    const path = `/api/dramas/${created.drama_id}`;
    const third = (await slow.call("GET", path, undefined, token)).drama.episodes[2];
    const saved = await slow.call(
      "POST",
      `/api/dramas/episodes/${third.id}/script`,
      { script: "第1场 天台\n林晚：走。" },
      token,
    );
    expect(saved.ok).toBe(true);
    const drama = (await slow.call("GET", path, undefined, token)).drama;
    expect(drama.episodes[2]).toMatchObject({ status: "review", has_script: true });
    expect(drama.jobs.map((j: Json) => j.title)).toEqual(["第2集 剧本", "第1集 剧本"]);
  });

  it("refuses to write a screenplay without the balance for it", async () => {
    const { email, token } = await service.account();
    const drama = await writtenDrama(service, token);
    await service.call("POST", "/__dev/balance", { email, balance_yuan: 0.19 });
    const answer = await post(`/api/dramas/episodes/${drama.episodes[0].id}/script`, token, {});
    expect(answer).toEqual({ ok: false, error: "余额不足" });
    expect((await get("/api/platform/balance", token)).balance_yuan).toBe(0.19);
  });

  it("splits the stored screenplay into shots, and refuses without one", async () => {
    const { token } = await service.account({ balance_yuan: 100 });
    const drama = await writtenDrama(service, token, {
      title: "剧",
      logline: "x",
      episode_count: 8,
    });
    const pending = drama.episodes[7].id;
    expect(await post(`/api/dramas/episodes/${pending}/split`, token)).toEqual({
      ok: false,
      error: "本集还没有剧本,请先生成剧本",
    });

    const episode = drama.episodes[0].id;
    const script = [
      "【第二场 林家客厅】",
      "旁白：三年前。",
      "",
      "（林晚推门而入）",
      "林晚：你终于来了。",
      "顾沉：嗯。",
      "她看着窗外",
    ].join("\n");
    await post(`/api/dramas/episodes/${episode}/script`, token, { script });
    expect(await post(`/api/dramas/episodes/${episode}/split`, token)).toEqual({
      ok: true,
      count: 5,
    });
    const shots = (await get(`/api/dramas/${drama.id}`, token)).drama.episodes[0].shots;
    expect(shots.map((s: Json) => [s.shot_no, s.scene, s.dialogue])).toEqual([
      [1, "林家客厅", "旁白：三年前。"],
      [2, "林家客厅", "（林晚推门而入）"],
      [3, "林家客厅", "林晚：你终于来了。"],
      [4, "林家客厅", "顾沉：嗯。"],
      [5, "林家客厅", "她看着窗外"],
    ]);
    for (const shot of shots) {
      expect(shot).toMatchObject({
        shot_id: shot.id,
        status: "draft",
        camera: expect.any(String),
        visual_prompt: expect.stringContaining("林家客厅"),
      });
      expect(shot.duration_sec).toBeGreaterThanOrEqual(2);
      expect(shot.image).toBeUndefined();
    }

    // Splitting again replaces the storyboard.
    await post(`/api/dramas/episodes/${episode}/script`, token, {
      script: "第1场 天台\n林晚：走。",
    });
    await post(`/api/dramas/episodes/${episode}/split`, token);
    const again = (await get(`/api/dramas/${drama.id}`, token)).drama.episodes[0].shots;
    expect(again.map((s: Json) => s.dialogue)).toEqual(["林晚：走。"]);
    // A page still polling an old shot must not find a new one under its id.
    expect(shots.map((s: Json) => s.shot_id)).not.toContain(again[0].shot_id);
  });
});

describe("characters and images", () => {
  it("extracts the characters from the world document's person entries, once", async () => {
    const { token } = await service.account();
    const drama = await writtenDrama(service, token);
    expect((await get(`/api/dramas/${drama.id}/characters`, token)).characters).toEqual([]);
    const extracted = await post(`/api/dramas/${drama.id}/characters`, token);
    const names = [...drama.style_prompt.matchAll(/^\*\*(.+?) \//gm)].map(
      (m: RegExpMatchArray) => m[1],
    );
    expect(extracted.characters.map((c: Json) => c.name)).toEqual(names);
    expect(extracted.characters[0]).toMatchObject({
      role_type: "女主",
      age: expect.any(Number),
      appearance_prompt: expect.any(String),
      voice: expect.stringContaining("声"),
    });
    const again = await post(`/api/dramas/${drama.id}/characters`, token);
    expect(again.characters.map((c: Json) => c.id)).toEqual(
      extracted.characters.map((c: Json) => c.id),
    );
  });

  it("refuses to extract characters before the world document exists", async () => {
    const slow = await serve({ speed: 0.001 });
    onTestFinished(() => slow.close());
    const { token } = await slow.account();
    const created = await slow.call(
      "POST",
      "/api/dramas/create",
      { title: "剧", logline: "x" },
      token,
    );
    const answer = await slow.call(
      "POST",
      `/api/dramas/${created.drama_id}/characters`,
      undefined,
      token,
    );
    expect(answer).toEqual({ ok: false, error: "世界观还在生成中,请稍后再试" });
  });

  it("draws a shot's first frame and a portrait, served as 16:9 and 3:4 SVG at the host asked", async () => {
    const { token } = await service.account();
    const drama = await writtenDrama(service, token);
    await post(`/api/dramas/episodes/${drama.episodes[0].id}/split`, token);
    const shot = (await get(`/api/dramas/${drama.id}`, token)).drama.episodes[0].shots[0];
    expect(await get(`/api/dramas/shots/${shot.shot_id}/image`, token)).toEqual({
      ok: true,
      status: "none",
    });
    expect(await post(`/api/dramas/shots/${shot.shot_id}/image`, token)).toEqual({
      ok: true,
      status: "generating",
    });
    const done = await until(
      () => get(`/api/dramas/shots/${shot.shot_id}/image`, token),
      (a) => a.status === "done",
    );
    expect(done.image).toMatch(
      new RegExp(`^${service.url}/media/shots/${shot.shot_id}-[0-9a-f]{16}\\.svg$`),
    );
    const svg = await (await fetch(done.image)).text();
    expect(svg).toContain('viewBox="0 0 1280 720"');
    expect(svg).toContain(`SHOT ${String(shot.shot_no).padStart(2, "0")}`);

    const viaLocalhost = await fetch(
      `http://localhost:${service.port}/api/dramas/shots/${shot.shot_id}/image`,
      {
        headers: { authorization: `Bearer ${token}` },
      },
    );
    expect(((await viaLocalhost.json()) as Json).image).toMatch(
      new RegExp(`^http://localhost:${service.port}/media/`),
    );

    const [character] = (await post(`/api/dramas/${drama.id}/characters`, token)).characters;
    await post(`/api/dramas/characters/${character.id}/image`, token);
    const portrait = await until(
      () => get(`/api/dramas/characters/${character.id}/image`, token),
      (a) => a.status === "done",
    );
    const portraitSvg = await (await fetch(portrait.image)).text();
    expect(portraitSvg).toContain('viewBox="0 0 600 800"');
    expect(portraitSvg).toContain(character.name);
    expect((await get(`/api/dramas/${drama.id}/characters`, token)).characters[0].image).toBe(
      portrait.image,
    );
  });

  it("escapes the drama's own text inside its images", async () => {
    const { token } = await service.account();
    const drama = await writtenDrama(service, token, {
      title: "<script>alert(1)</script>&",
      logline: "x",
      episode_count: 1,
    });
    const svg = await (await fetch(drama.cover_url)).text();
    expect(svg).not.toContain("<script");
    expect(svg).toContain("&#60;script");
  });

  it("starts every shot still lacking an image, then none", async () => {
    const { token } = await service.account({ balance_yuan: 100 });
    const drama = await writtenDrama(service, token);
    for (const episode of drama.episodes)
      await post(`/api/dramas/episodes/${episode.id}/split`, token);
    const shots = (await get(`/api/dramas/${drama.id}`, token)).drama.episodes.flatMap((e: Json) =>
      e.shots.map((s: Json) => s.shot_id),
    );
    const started = await post(`/api/dramas/${drama.id}/gen-all-images`, token);
    expect(started).toEqual({ ok: true, count: shots.length, shot_ids: shots });
    await until(
      async () => (await get(`/api/dramas/${drama.id}`, token)).drama,
      (d) => d.episodes.every((e: Json) => e.shots.every((s: Json) => s.image)),
    );
    expect(await post(`/api/dramas/${drama.id}/gen-all-images`, token)).toEqual({
      ok: true,
      count: 0,
      shot_ids: [],
    });
    const balance = await get("/api/platform/balance", token);
    expect(Math.round(balance.balance_yuan * 100)).toBe(10000 - 2 * 20 - shots.length * 32);
  });
});
