import { afterEach, describe, expect, it, vi } from "vitest";
import {
  emptyFields,
  filterEpisodeCount,
  filterMinutes,
  minutesToSeconds,
  progressLine,
  splitGenres,
  submitNewDrama,
  validate,
  type NewDramaFields,
} from "./newDrama";
import { drama } from "../core/api";

describe("splitGenres", () => {
  it.each([
    ["复仇, 重生，爽剧  宫斗", ["复仇", "重生", "爽剧", "宫斗"]],
    ["复仇、重生", ["复仇、重生"]],
    ["", []],
    [" ,，\t\n ", []],
    [",复仇,,重生,", ["复仇", "重生"]],
    ["复仇\u3000重生", ["复仇", "重生"]],
  ])("%j → %j", (text, genres) => {
    expect(splitGenres(text)).toEqual(genres);
  });
});

// Each row types its keys one at a time, as the input does: filter(previous + key).
const typeInto = (filter: (v: string) => string, keys: string) =>
  [...keys].reduce((value, key) => filter(value + key), "");

describe("filterMinutes", () => {
  it.each([
    ["1.2.3", "1.23"],
    ["..5", ".5"],
    ["-1.5", "1.5"],
    ["abc2e3", "23"],
    ["１.5", ".5"],
  ])("typing %j leaves %j", (keys, value) => {
    expect(typeInto(filterMinutes, keys)).toBe(value);
  });

  it.each([
    ["1.2.3.4", "1.2.34"],
    ["1.5", "1.5"],
    ["", ""],
  ])("one edit of %j gives %j (only the last extra dot goes)", (input, value) => {
    expect(filterMinutes(input)).toBe(value);
  });
});

describe("filterEpisodeCount", () => {
  it.each([
    ["24", "24"],
    ["-2a4.", "24"],
    ["２4", "4"],
  ])("typing %j leaves %j", (keys, value) => {
    expect(typeInto(filterEpisodeCount, keys)).toBe(value);
  });
});

describe("minutesToSeconds rounds halves upwards on the decimal value", () => {
  it.each([
    ["1.5", 90],
    ["0.125", 8],
    ["1.025", 62],
    ["8.325", 500],
    ["0.12", 7],
    ["2", 120],
    ["2.", 120],
    [".5", 30],
    ["0", 0],
  ])("%s min → %i s", (minutes, seconds) => {
    expect(minutesToSeconds(minutes)).toBe(seconds);
  });

  it("reads no number from a lone dot", () => {
    expect(minutesToSeconds(".")).toBeNaN();
  });
});

describe("validate", () => {
  it.each([
    [{ title: " ", logline: "一句话" }, "请填写剧名和一句话故事"],
    [{ title: "剧名", logline: "\n" }, "请填写剧名和一句话故事"],
    [{ title: "剧名", logline: "一句话" }, ""],
  ])("%j → %j", (fields, message) => {
    expect(validate({ ...emptyFields, ...fields })).toBe(message);
  });
});

it("progressLine names the episode count only when one is given", () => {
  expect(progressLine("24")).toBe("⏳ 正在搭建 24 集骨架,马上进工作台…");
  expect(progressLine("007")).toBe("⏳ 正在搭建 7 集骨架,马上进工作台…");
  expect(progressLine("")).toBe("⏳ 正在搭建集骨架,马上进工作台…");
});

describe("submitNewDrama through drama.create", () => {
  afterEach(() => vi.unstubAllGlobals());

  const answer = (body: string) => {
    const fetch = vi.fn(async (_url: string, _init: RequestInit) => new Response(body));
    vi.stubGlobal("fetch", fetch);
    return fetch;
  };
  const fields = (patch: Partial<NewDramaFields>): NewDramaFields => ({
    ...emptyFields,
    title: "  重生之复仇千金 ",
    logline: " 她重生了\n",
    ...patch,
  });

  it.each<[Partial<NewDramaFields>, string]>([
    [
      { genres: "复仇, 重生，爽剧  宫斗", episodes: "24", minutes: "1.5" },
      '{"title":"重生之复仇千金","logline":"她重生了","genre":["复仇","重生","爽剧","宫斗"],"episode_count":24,"duration_sec":90}',
    ],
    [{}, '{"title":"重生之复仇千金","logline":"她重生了","genre":[]}'],
    [
      { episodes: "007", minutes: "." },
      '{"title":"重生之复仇千金","logline":"她重生了","genre":[],"episode_count":7,"duration_sec":null}',
    ],
  ])("%j sends exactly the members given", async (patch, body) => {
    const fetch = answer('{"ok":true,"drama_id":"d-9"}');
    await expect(submitNewDrama(fields(patch), drama.create)).resolves.toEqual({
      created: "d-9",
    });
    const [url, init] = fetch.mock.calls[0];
    expect(url).toMatch(/\/api\/dramas\/create$/);
    expect(init.method).toBe("POST");
    expect(init.body).toBe(body);
  });

  it.each([
    ['{"ok":false,"error":"余额不足"}', "余额不足"],
    ['{"ok":false,"error":""}', "生成失败"],
    ['{"ok":false}', "生成失败"],
    // Not text: an object in the message box would break the dialog.
    ['{"ok":false,"error":{"code":7}}', "生成失败"],
    ["<html>502</html>", /^连接失败:.+/],
  ])("answer %s shows %s", async (body, message) => {
    answer(body);
    const outcome = await submitNewDrama(fields({}), drama.create);
    expect(outcome).toEqual({ error: expect.stringMatching(message) });
  });

  it("a connection failure says why in Chinese, not in the engine's words", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => {
        throw new TypeError("Failed to fetch");
      }),
    );
    await expect(submitNewDrama(fields({}), drama.create)).resolves.toEqual({
      error: "连接失败:连不上服务,请检查网络",
    });
  });
});
