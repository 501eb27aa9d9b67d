import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import type { Envelope } from "../../core/api";
import { scriptedApi, type ScriptedApi } from "../../testing/scriptedApi";
import { LoginScreen } from "./LoginScreen";

let service: ScriptedApi;
const tokens = { load: vi.fn(), save: vi.fn<(token: string) => Promise<void>>(), clear: vi.fn() };
let onLogin: Mock<() => void>;

const field = (placeholder: string) => screen.getByPlaceholderText(placeholder) as HTMLInputElement;
const type = (placeholder: string, value: string) =>
  fireEvent.change(field(placeholder), { target: { value } });
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const tabs = () => within(document.querySelector(".lg-tabs") as HTMLElement);
const tab = (name: string) => fireEvent.click(tabs().getByRole("button", { name }));
const mainButton = () => document.querySelector(".lg-btn") as HTMLButtonElement;
const message = () => {
  const box = document.querySelector(".lg-msg");
  return box ? `${box.className.replace("lg-msg ", "")}: ${box.textContent}` : null;
};
/** Waits until the current request has settled and busy is cleared. */
const settled = () => waitFor(() => expect(mainButton().disabled).toBe(false));

function toRegister(nickname: string, email: string, password: string) {
  tab("注册");
  type("你的昵称", nickname);
  type("you@example.com", email);
  type("至少 6 位", password);
}

async function toVerify() {
  service.auto("auth.register", { ok: true });
  toRegister("阿明", "u@x.cn", "secret1");
  fireEvent.click(mainButton());
  await screen.findByPlaceholderText("000000");
}

beforeEach(() => {
  onLogin = vi.fn();
  service = scriptedApi();
  tokens.save.mockResolvedValue(undefined);
  service.auto("auth.resend", { ok: true });
  render(<LoginScreen api={service.api} tokens={tokens} onLogin={onLogin} />);
});
afterEach(() => {
  cleanup();
  vi.resetAllMocks();
});

describe("sign-in", () => {
  it.each([
    ["", "pw"],
    ["u@x.cn", ""],
  ])("asks for both fields (%j, %j) without a request", (email, password) => {
    type("you@example.com", email);
    type("登录密码", password);
    fireEvent.click(mainButton());
    expect(message()).toBe("err: 请填写邮箱和密码");
    expect(service.count("auth.login")).toBe(0);
  });

  it.each<[string, () => void, string]>([
    [
      "the service's error",
      () => service.auto("auth.login", { ok: false, error: "密码错误" }),
      "密码错误",
    ],
    ["the fallback", () => service.auto("auth.login", { ok: false, error: "" }), "登录失败"],
    [
      "a lost connection",
      () => service.auto("auth.login", () => new TypeError("Failed to fetch")),
      "连接失败:Failed to fetch",
    ],
    [
      "a body that is not JSON",
      () => service.auto("auth.login", () => new SyntaxError("Unexpected token '<'")),
      "连接失败:Unexpected token '<'",
    ],
  ])("shows %s and keeps what was typed", async (_case, reply, text) => {
    reply();
    type("you@example.com", "u@x.cn");
    type("登录密码", " pw ");
    fireEvent.keyDown(field("登录密码"), { key: "Enter" });
    await settled();
    expect(message()).toBe(`err: ${text}`);
    expect(service.argsOf("auth.login")).toContainEqual(["u@x.cn", " pw "]);
    expect(field("登录密码").value).toBe(" pw ");
    expect(onLogin).not.toHaveBeenCalled();
  });

  it("is busy while waiting, then saves the token before calling onLogin", async () => {
    let tokenSaved: () => void = () => {};
    tokens.save.mockReturnValueOnce(new Promise<void>((r) => (tokenSaved = r)));
    type("you@example.com", "u@x.cn");
    type("登录密码", "pw");
    fireEvent.click(mainButton());
    expect(mainButton().textContent).toBe("登录中…");
    expect(mainButton().disabled).toBe(true);
    await act(async () => service.answer("auth.login", { ok: true, token: "tok-9" }));
    expect(tokens.save).toHaveBeenCalledWith("tok-9");
    expect(onLogin).not.toHaveBeenCalled();
    await act(async () => tokenSaved());
    expect(onLogin).toHaveBeenCalledTimes(1);
    expect(onLogin).toHaveBeenCalledWith();
  });
});

describe("registration", () => {
  it.each([
    ["", "secret1"],
    ["u@x.cn", "12345"],
  ])("refuses e-mail %j with password %j before any request", (email, password) => {
    toRegister("", email, password);
    fireEvent.click(mainButton());
    expect(message()).toBe("err: 请填写邮箱,密码至少 6 位");
    expect(service.count("auth.register")).toBe(0);
  });

  it("accepts a 6-character password and sends the e-mail as the missing nickname", async () => {
    service.auto("auth.register", { ok: false });
    toRegister("", "u@x.cn", "123456");
    fireEvent.click(mainButton());
    await settled();
    expect(service.argsOf("auth.register")).toContainEqual(["u@x.cn", "123456", "u@x.cn"]);
    expect(message()).toBe("err: 注册失败");
  });

  it("shows the service's refusal", async () => {
    service.auto("auth.register", { ok: false, error: "邮箱已注册" });
    toRegister("阿明", "u@x.cn", "secret1");
    fireEvent.click(mainButton());
    await settled();
    expect(message()).toBe("err: 邮箱已注册");
    expect(field("你的昵称").value).toBe("阿明");
  });

  it("moves to the verify stage with the e-mail and a focused code field", async () => {
    await toVerify();
    expect(service.argsOf("auth.register")).toContainEqual(["u@x.cn", "secret1", "阿明"]);
    expect(message()).toBe("ok: 验证码已发送,请查收邮箱");
    expect(document.querySelector(".lg-verify-tip b")?.textContent).toBe("u@x.cn");
    await waitFor(() => expect(document.activeElement).toBe(field("000000")));
    expect(document.querySelector(".lg-tabs")).toBeNull();
  });
});

describe("verify stage", () => {
  beforeEach(toVerify);

  it("wants exactly 6 characters before asking the service", async () => {
    type("000000", "12345");
    click("验证并登录");
    expect(message()).toBe("err: 请输入 6 位验证码");
    expect(service.count("auth.verify")).toBe(0);
    service.auto("auth.verify", { ok: false });
    type("000000", "abcdef");
    fireEvent.keyDown(field("000000"), { key: "Enter" });
    await settled();
    expect(service.argsOf("auth.verify")).toContainEqual(["u@x.cn", "abcdef"]);
    expect(message()).toBe("err: 验证失败");
    expect(service.count("auth.login")).toBe(0);
  });

  it("stays on the verify stage when sign-in after verification is refused", async () => {
    service.auto("auth.verify", { ok: true });
    service.auto("auth.login", { ok: false, error: "账号已停用" });
    type("000000", "123456");
    click("验证并登录");
    await settled();
    expect(service.argsOf("auth.login")).toContainEqual(["u@x.cn", "secret1"]);
    expect(message()).toBe("err: 账号已停用");
    expect(field("000000").value).toBe("123456");
  });

  it("signs in after verification", async () => {
    service.auto("auth.verify", { ok: true });
    service.auto("auth.login", { ok: true, token: "tok-1" });
    type("000000", "123456");
    click("验证并登录");
    await waitFor(() => expect(onLogin).toHaveBeenCalledTimes(1));
    expect(tokens.save).toHaveBeenCalledWith("tok-1");
  });

  it("reports a lost connection during verification", async () => {
    service.auto("auth.verify", () => new TypeError("Load failed"));
    type("000000", "123456");
    click("验证并登录");
    await settled();
    expect(message()).toBe("err: 连接失败:Load failed");
  });

  it("resends once per click and shows nothing, even when resending fails", async () => {
    const resends: (Envelope | Error)[] = [new TypeError("offline")];
    service.auto("auth.resend", () => resends.shift() ?? { ok: true });
    click("重发");
    click("重发");
    click("重发");
    await act(async () => {});
    expect(service.argsOf("auth.resend")).toEqual([["u@x.cn"], ["u@x.cn"], ["u@x.cn"]]);
    expect(message()).toBe("ok: 验证码已发送,请查收邮箱");
  });

  it("goes back to the filled register form without a message", () => {
    click("← 返回");
    expect(message()).toBeNull();
    expect(field("你的昵称").value).toBe("阿明");
    expect(field("you@example.com").value).toBe("u@x.cn");
    expect(field("至少 6 位").value).toBe("secret1");
    expect(tabs().getByRole("button", { name: "注册" }).className).toBe("on");
  });
});

it("keeps typed values and drops the message when switching tabs", () => {
  type("you@example.com", "u@x.cn");
  fireEvent.click(mainButton());
  expect(message()).toBe("err: 请填写邮箱和密码");
  type("登录密码", "pw1");
  tab("注册");
  expect(message()).toBeNull();
  expect(field("you@example.com").value).toBe("u@x.cn");
  expect(field("至少 6 位").value).toBe("pw1");
  tab("登录");
  expect(field("登录密码").value).toBe("pw1");
});
