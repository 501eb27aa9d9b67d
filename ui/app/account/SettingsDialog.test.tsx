import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import type { Envelope, SettingsAnswer } from "../../core/api";
import { RequestFailure } from "../../core/network";
import { scriptedApi, type ScriptedApi } from "../../testing/scriptedApi";
import { SettingsDialog } from "./SettingsDialog";

let service: ScriptedApi;
let onClose: Mock<() => void>;
let onProfile: Mock<(name: string) => void>;
let alertBox: Mock<(text: string) => void>;

const stored = {
  ok: true,
  video_channels: [
    { id: "seedance", label: "Seedance", is_default: true },
    { id: "kling", label: "可灵" },
  ],
  profile: { email: "u@x.cn", display_name: "阿明", balance_yuan: 12.5 },
  settings: { video: { channel_id: "kling", duration: 8 }, image: { style: "国风" } },
} satisfies SettingsAnswer;

async function open(answer: Envelope) {
  service.auto("auth.getSettings", answer);
  render(
    <SettingsDialog api={service.api} onClose={onClose} onProfile={onProfile} alert={alertBox} />,
  );
  await screen.findByText("个人资料");
}

const input = (label: string) =>
  screen.getByText(label).parentElement!.querySelector("input, select") as HTMLInputElement;
const saveButton = () => screen.getByRole("button", { name: /保存/ }) as HTMLButtonElement;
const backdrop = () => document.querySelector(".modal-bg")!;

beforeEach(() => {
  onClose = vi.fn();
  onProfile = vi.fn();
  alertBox = vi.fn();
  service = scriptedApi();
  service.auto("auth.saveSettings", { ok: true });
});
afterEach(() => {
  cleanup();
  vi.resetAllMocks();
});

describe("loading", () => {
  it("shows the profile and stored choices", async () => {
    await open(stored);
    expect(input("昵称").value).toBe("阿明");
    expect(input("邮箱").value).toBe("u@x.cn");
    expect(input("余额").value).toBe("¥12.50");
    expect(input("视频渠道(默认走 Seedance)").value).toBe("kling");
    expect(screen.getByRole("option", { name: "Seedance(默认)" })).toBeTruthy();
    expect(input("单段时长(秒)").value).toBe("8");
    expect(input("风格(可选,会追加到出图提示词)").value).toBe("国风");
  });

  it("shows a refusal as an empty profile with the initial values", async () => {
    await open({ ok: false, error: "未登录" });
    expect(input("邮箱").value).toBe("—");
    expect(input("余额").value).toBe("¥0.00");
    expect(screen.getByRole("option", { name: "(暂无可用渠道)" })).toBeTruthy();
    fireEvent.click(saveButton());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(service.argsOf("auth.saveSettings")).toContainEqual([
      {
        settings: {
          video: { channel_id: null, ratio: "9:16", resolution: "720p", duration: 5 },
          image: { style: "", quality: "standard" },
        },
        display_name: "",
      },
    ]);
  });

  it("says why without an answer, loads on 重试, and the backdrop still closes", async () => {
    let reply: Envelope | Error = new RequestFailure("timeout", 15_000);
    service.auto("auth.getSettings", () => reply);
    render(
      <SettingsDialog api={service.api} onClose={onClose} onProfile={onProfile} alert={alertBox} />,
    );
    await act(async () => {});
    expect(screen.getByRole("alert").textContent).toBe("设置没有加载出来:服务 15 秒内没有回应");
    expect(screen.queryByRole("button", { name: "保存" })).toBeNull();
    reply = stored;
    fireEvent.click(screen.getByRole("button", { name: "重试" }));
    await waitFor(() => expect(input("昵称").value).not.toBe(""));
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(backdrop());
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe("saving", () => {
  it("sends the nickname as typed, reports it trimmed, then closes", async () => {
    await open(stored);
    fireEvent.change(input("昵称"), { target: { value: "  小明 " } });
    fireEvent.change(input("单段时长(秒)"), { target: { value: "" } });
    fireEvent.click(saveButton());
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(service.argsOf("auth.saveSettings").at(-1)?.[0]).toEqual({
      settings: {
        video: { channel_id: "kling", ratio: "9:16", resolution: "720p", duration: 5 },
        image: { style: "国风", quality: "standard" },
      },
      display_name: "  小明 ",
    });
    expect(onProfile).toHaveBeenCalledWith("小明");
  });

  it.each<[string, () => void, string]>([
    [
      "the service's error",
      () => service.auto("auth.saveSettings", { ok: false, error: "昵称过长" }),
      "昵称过长",
    ],
    ["the fallback", () => service.auto("auth.saveSettings", { ok: false }), "保存失败"],
    [
      "a lost connection",
      () => service.auto("auth.saveSettings", () => new TypeError("Failed to fetch")),
      "连接失败:Failed to fetch",
    ],
  ])("alerts %s and stays open to try again", async (_case, reply, text) => {
    await open(stored);
    fireEvent.change(input("昵称"), { target: { value: "新名字" } });
    reply();
    fireEvent.click(saveButton());
    await waitFor(() => expect(alertBox).toHaveBeenCalledWith(text));
    expect(saveButton().disabled).toBe(false);
    expect(saveButton().textContent).toBe("保存");
    expect(input("昵称").value).toBe("新名字");
    expect(onClose).not.toHaveBeenCalled();
    expect(onProfile).not.toHaveBeenCalled();
  });

  it("ignores the backdrop while saving", async () => {
    await open(stored);
    let answer: (a: Envelope) => void = () => {};
    service.auto("auth.saveSettings", () => new Promise((r) => (answer = r)));
    fireEvent.click(saveButton());
    expect(saveButton().textContent).toBe("保存中…");
    expect(screen.getByRole("button", { name: "取消" })).toHaveProperty("disabled", true);
    fireEvent.click(backdrop());
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => answer({ ok: false }));
    fireEvent.click(document.querySelector(".modal")!);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(backdrop());
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
