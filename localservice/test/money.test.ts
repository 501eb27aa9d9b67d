import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { serve, until, writtenDrama, type Json, type TestService } from "./helpers.js";

// Tests of requests that race the background work hold that work until every
// request has been answered, so the race is the same on any machine.
let service: TestService;

beforeAll(async () => {
  service = await serve();
});
afterAll(() => service.close());

const get = (path: string, token: string) => service.call("GET", path, undefined, token);
const post = (path: string, token: string) => service.call("POST", path, undefined, token);
const balanceFen = async (token: string) =>
  Math.round((await get("/api/platform/balance", token)).balance_yuan * 100);

/** An account with a one-episode drama split into shots, and the given balance. */
async function storyboard(balanceYuan: number) {
  const { email, token } = await service.account({ balance_yuan: 10 });
  const drama = await writtenDrama(service, token, { title: "剧", logline: "x", episode_count: 1 });
  await post(`/api/dramas/episodes/${drama.episodes[0].id}/split`, token);
  const shots = (await get(`/api/dramas/${drama.id}`, token)).drama.episodes[0].shots as Json[];
  await service.call("POST", "/__dev/balance", { email, balance_yuan: balanceYuan });
  return { email, token, drama, shotIds: shots.map((s) => s.shot_id as number) };
}

const imageDone = (token: string, shotId: number) =>
  until(
    () => get(`/api/dramas/shots/${shotId}/image`, token),
    (a) => a.status === "done" || a.status === "failed",
  );

describe("paying for images", () => {
  it("charges once when the same shot is asked for again while it is drawn", async () => {
    const { token, shotIds } = await storyboard(5);
    service.hold();
    const answers = await Promise.all(
      Array.from({ length: 5 }, () => post(`/api/dramas/shots/${shotIds[0]}/image`, token)),
    );
    service.release();
    expect(answers.every((a) => a.ok && a.status === "generating")).toBe(true);
    expect((await imageDone(token, shotIds[0]!)).status).toBe("done");
    expect(await balanceFen(token)).toBe(500 - 32);
  });

  it("never goes below zero when more images finish than the balance pays for", async () => {
    const { token, shotIds } = await storyboard(0.7);
    service.hold();
    const started = await Promise.all(
      shotIds.slice(0, 6).map((id) => post(`/api/dramas/shots/${id}/image`, token)),
    );
    service.release();
    expect(started.every((a) => a.ok)).toBe(true);
    const results = await Promise.all(shotIds.slice(0, 6).map((id) => imageDone(token, id)));
    expect(results.filter((r) => r.status === "done")).toHaveLength(2);
    expect(results.filter((r) => r.status === "failed").every((r) => r.image === undefined)).toBe(
      true,
    );
    expect(await balanceFen(token)).toBe(70 - 2 * 32);
  });

  it("refuses to start an image or a portrait without the balance for one", async () => {
    const { token, drama, shotIds } = await storyboard(0.31);
    const [character] = (await post(`/api/dramas/${drama.id}/characters`, token)).characters;
    for (const path of [
      `/api/dramas/shots/${shotIds[0]}/image`,
      `/api/dramas/characters/${character.id}/image`,
      `/api/dramas/${drama.id}/gen-all-images`,
    ]) {
      expect(await post(path, token)).toEqual({ ok: false, error: "余额不足" });
    }
    expect((await get(`/api/dramas/shots/${shotIds[0]}/image`, token)).status).toBe("none");
    expect(await balanceFen(token)).toBe(31);
  });

  it("starts only as many images at once as the balance pays for", async () => {
    const { token, drama, shotIds } = await storyboard(1);
    service.hold();
    // The second call counts the images the first one started as already paid for.
    const [started, again] = await Promise.all([
      post(`/api/dramas/${drama.id}/gen-all-images`, token),
      post(`/api/dramas/${drama.id}/gen-all-images`, token),
    ]);
    service.release();
    expect(started).toEqual({ ok: true, count: 3, shot_ids: shotIds.slice(0, 3) });
    expect(again).toEqual(started);
    const results = await Promise.all(shotIds.slice(0, 3).map((id) => imageDone(token, id)));
    expect(results.map((r) => r.status)).toEqual(["done", "done", "done"]);
    const rest = shotIds.slice(3).map((id) => get(`/api/dramas/shots/${id}/image`, token));
    expect((await Promise.all(rest)).map((r) => r.status)).toEqual(
      shotIds.slice(3).map(() => "none"),
    );
    expect(await balanceFen(token)).toBe(100 - 3 * 32);
  });

  it("charges a portrait once, however often it is asked for while drawn", async () => {
    const { token, drama } = await storyboard(2);
    const [character] = (await post(`/api/dramas/${drama.id}/characters`, token)).characters;
    const path = `/api/dramas/characters/${character.id}/image`;
    service.hold();
    await Promise.all([post(path, token), post(path, token), post(path, token)]);
    service.release();
    const done = await until(
      () => get(path, token),
      (a) => a.status === "done",
    );
    expect(done.image).toMatch(/\/media\/portraits\//);
    expect(await balanceFen(token)).toBe(200 - 32);
  });
});

describe("paying for screenplays", () => {
  it("fails the screenplays the balance cannot pay for and charges the others", async () => {
    const { token } = await service.account({ balance_yuan: 0.45 });
    const created = await service.call(
      "POST",
      "/api/dramas/create",
      { title: "剧", logline: "x", episode_count: 3 },
      token,
    );
    const drama = (
      await until(
        () => get(`/api/dramas/${created.drama_id}`, token),
        (a) => a.drama.status === "review",
      )
    ).drama;
    expect(drama.episodes.map((e: Json) => [e.status, e.has_script])).toEqual([
      ["review", true],
      ["review", true],
      ["failed", false],
    ]);
    expect(drama.jobs[0]).toMatchObject({
      title: "第3集 剧本",
      state: "failed",
      error: "余额不足",
    });
    expect(drama.jobs[0].cost).toBeUndefined();
    expect(await balanceFen(token)).toBe(5);
  });
});
