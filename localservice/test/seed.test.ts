import { afterAll, beforeAll, describe, expect, it, onTestFinished } from "vitest";
import { serve, uniqueEmail, type Json, type TestService } from "./helpers.js";

let service: TestService;

beforeAll(async () => {
  service = await serve();
});
afterAll(() => service.close());

const get = (path: string, token: string) => service.call("GET", path, undefined, token);

describe("the development seed of a finished drama", () => {
  it("writes world, cover, screenplays and image-less shots at once, charging nothing", async () => {
    const { email, token } = await service.account({ balance_yuan: 3 });
    // More shots than one screenplay cuts into: its lines are used again.
    const seeded = await service.call("POST", "/__dev/seed-drama", {
      email,
      episodes: 3,
      shotsPerEpisode: 45,
    });
    expect(seeded).toEqual({ ok: true, id: expect.any(Number) });

    const { drama } = await get(`/api/dramas/${seeded.id}`, token);
    expect(drama).toMatchObject({
      status: "review",
      cover_pending: false,
      cover_url: expect.stringMatching(/\/media\/covers\//),
      episode_count: 3,
      jobs: [],
    });
    expect(drama.style_prompt).toMatch(/^# 《.+》世界观/);
    expect(drama.episodes.map((e: Json) => [e.episode_no, e.status, e.has_script])).toEqual([
      [1, "review", true],
      [2, "review", true],
      [3, "review", true],
    ]);
    for (const episode of drama.episodes) {
      expect(episode.shots.map((s: Json) => s.shot_no)).toEqual(
        Array.from({ length: 45 }, (_, i) => i + 1),
      );
      expect(new Set(episode.shots.map((s: Json) => `${s.status} ${s.image_status}`))).toEqual(
        new Set(["draft none"]),
      );
      expect(episode.shots.every((s: Json) => s.image === undefined && s.dialogue)).toBe(true);
    }
    const script = await get(`/api/dramas/episodes/${drama.episodes[1].id}/script`, token);
    expect(script.script).toMatch(/第.{1,3}场/);
    expect((await get("/api/platform/balance", token)).balance_yuan).toBe(3);

    // It behaves as a written drama: its people can be read from the world document.
    const people = await service.call("POST", `/api/dramas/${seeded.id}/characters`, {}, token);
    expect(people.characters.length).toBeGreaterThan(0);
  });

  it("seeds episodes without shots when asked for none", async () => {
    const { email, token } = await service.account();
    const seeded = await service.call("POST", "/__dev/seed-drama", {
      email,
      episodes: 1,
      shotsPerEpisode: 0,
    });
    const { drama } = await get(`/api/dramas/${seeded.id}`, token);
    expect(drama.episodes.map((e: Json) => [e.has_script, e.shots.length])).toEqual([[true, 0]]);
  });

  it.each([
    [{ episodes: 0, shotsPerEpisode: 1 }, "episodes 需为 1 到 200 的整数"],
    [{ episodes: 201, shotsPerEpisode: 1 }, "episodes 需为 1 到 200 的整数"],
    [{ episodes: "2", shotsPerEpisode: 1 }, "episodes 需为 1 到 200 的整数"],
    [{ episodes: 2, shotsPerEpisode: 1.5 }, "shotsPerEpisode 需为 0 到 500 的整数"],
    [{ episodes: 2 }, "shotsPerEpisode 需为 0 到 500 的整数"],
  ])("refuses %j and creates nothing", async (sizes, error) => {
    const { email, token } = await service.account();
    expect(await service.call("POST", "/__dev/seed-drama", { email, ...sizes })).toEqual({
      ok: false,
      error,
    });
    expect((await get("/api/dramas", token)).dramas).toEqual([]);
  });

  it("needs an existing, verified account", async () => {
    const sizes = { episodes: 1, shotsPerEpisode: 1 };
    const stranger = await service.call("POST", "/__dev/seed-drama", {
      email: uniqueEmail(),
      ...sizes,
    });
    expect(stranger).toEqual({ ok: false, error: "该邮箱尚未注册" });
    const email = uniqueEmail();
    await service.call("POST", "/api/platform/register", { email, password: "secret1" });
    const unverified = await service.call("POST", "/__dev/seed-drama", { email, ...sizes });
    expect(unverified).toEqual({ ok: false, error: "邮箱尚未验证,请先完成验证" });
  });

  it("does not exist without the development controls", async () => {
    const plain = await serve({ devControls: false });
    onTestFinished(() => plain.close());
    const response = await fetch(`${plain.url}/__dev/seed-drama`, {
      method: "POST",
      body: JSON.stringify({ email: "a@b.cc", episodes: 1, shotsPerEpisode: 1 }),
    });
    expect(response.status).toBe(404);
  });
});
