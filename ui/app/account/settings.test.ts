import { describe, expect, it } from "vitest";
import type { SettingsAnswer } from "../../core/api";
import { INITIAL_SETTINGS, settingsBody, settingsFromAnswer } from "./settings";

const channels = [
  { id: "kling", label: "可灵" },
  { id: "seedance", label: "Seedance", is_default: true },
];

describe("settingsFromAnswer", () => {
  it("fills defaults and the service's default channel when nothing is stored", () => {
    const form = settingsFromAnswer({
      ok: true,
      video_channels: channels,
      profile: { email: "u@x.cn", display_name: "阿明", balance_yuan: 4.5 },
    });
    expect(form).toEqual({
      ...INITIAL_SETTINGS,
      channels,
      email: "u@x.cn",
      nickname: "阿明",
      balance: 4.5,
      channelId: "seedance",
    });
  });

  it.each<[string, SettingsAnswer, string]>([
    ["none marked default: the first", { ok: true, video_channels: [channels[0]!] }, "kling"],
    ["no channels: none", { ok: true }, ""],
    [
      "a stored channel the service no longer lists: kept",
      { ok: true, video_channels: channels, settings: { video: { channel_id: "old-one" } } },
      "old-one",
    ],
    [
      "an empty stored channel: the default",
      { ok: true, video_channels: channels, settings: { video: { channel_id: "" } } },
      "seedance",
    ],
  ])("channel with %s", (_case, answer, channelId) => {
    expect(settingsFromAnswer(answer).channelId).toBe(channelId);
  });

  it("takes stored preferences, but not empty ones or 0", () => {
    const stored = settingsFromAnswer({
      ok: true,
      settings: {
        video: { ratio: "16:9", resolution: "1080p", duration: 12 },
        image: { style: "国风", quality: "high" },
      },
    });
    expect(stored).toMatchObject({
      ratio: "16:9",
      resolution: "1080p",
      duration: 12,
      style: "国风",
      quality: "high",
    });
    const blank = settingsFromAnswer({
      ok: true,
      settings: {
        video: { ratio: "", resolution: "", duration: 0 },
        image: { style: "", quality: "" },
      },
    });
    expect(blank).toEqual(INITIAL_SETTINGS);
  });

  it("skips what is not a channel and shows a balance that is not a number as 0", () => {
    const form = settingsFromAnswer({
      ok: true,
      video_channels: [null, "kling", channels[1]] as unknown as SettingsAnswer["video_channels"],
      profile: { balance_yuan: "4.5" as unknown as number },
    });
    expect(form).toMatchObject({ channels: [channels[1]], channelId: "seedance", balance: 0 });
  });

  it("keeps the initial values on a refusal", () => {
    expect(
      settingsFromAnswer({ ok: false, video_channels: channels, profile: { email: "u@x.cn" } }),
    ).toEqual(INITIAL_SETTINGS);
  });
});

describe("settingsBody", () => {
  const form = {
    ...INITIAL_SETTINGS,
    nickname: "  阿明 ",
    channelId: "seedance",
    style: "",
    duration: 8,
  };

  it("sends every member in order, the nickname as typed", () => {
    expect(JSON.stringify(settingsBody(form))).toBe(
      '{"settings":{"video":{"channel_id":"seedance","ratio":"9:16","resolution":"720p","duration":8},' +
        '"image":{"style":"","quality":"standard"}},"display_name":"  阿明 "}',
    );
  });

  it.each([
    [0, 5],
    [NaN, 5],
    [1, 1],
    [20, 20],
    [-3, -3],
  ])("duration %s is sent as %s", (duration, sent) => {
    expect(settingsBody({ ...form, duration }).settings.video.duration).toBe(sent);
  });

  it("sends an empty channel as null", () => {
    expect(settingsBody({ ...form, channelId: "" }).settings.video.channel_id).toBeNull();
  });
});
