import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import * as api from "../../core/api";
import { LoginScreen } from "./LoginScreen";

vi.mock("../../core/api", () => ({
  auth: { login: vi.fn(), register: vi.fn(), verify: vi.fn(), resend: vi.fn() },
  saveToken: vi.fn(),
}));
const auth = vi.mocked(api.auth);
const saveToken = vi.mocked(api.saveToken);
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
  auth.register.mockResolvedValueOnce({ ok: true });
  toRegister("阿明", "u@x.cn", "secret1");
  fireEvent.click(mainButton());
  await screen.findByPlaceholderText("000000");
}

beforeEach(() => {
  onLogin = vi.fn();
  saveToken.mockResolvedValue(undefined);
  auth.resend.mockResolvedValue({ ok: true });
  render(<LoginScreen onLogin={onLogin} />);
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
    expect(auth.login).not.toHaveBeenCalled();
  });

  it.each<[string, () => void, string]>([
    [
      "the service's error",
      () => auth.login.mockResolvedValueOnce({ ok: false, error: "密码错误" }),
      "密码错误",
    ],
    ["the fallback", () => auth.login.mockResolvedValueOnce({ ok: false, error: "" }), "登录失败"],
    [
      "a lost connection",
      () => auth.login.mockRejectedValueOnce(new TypeError("Failed to fetch")),
      "连接失败:Failed to fetch",
    ],
    [
      "a body that is not JSON",
      () => auth.login.mockRejectedValueOnce(new SyntaxError("Unexpected token '<'")),
      "连接失败:Unexpected token '<'",
    ],
  ])("shows %s and keeps what was typed", async (_case, reply, text) => {
    reply();
    type("you@example.com", "u@x.cn");
    type("登录密码", " pw ");
    fireEvent.keyDown(field("登录密码"), { key: "Enter" });
    await settled();
    expect(message()).toBe(`err: ${text}`);
    expect(auth.login).toHaveBeenCalledWith("u@x.cn", " pw ");
    expect(field("登录密码").value).toBe(" pw ");
    expect(onLogin).not.toHaveBeenCalled();
  });

  it("is busy while waiting, then saves the token before calling onLogin", async () => {
    let answerLogin: (a: api.Envelope) => void = () => {};
    auth.login.mockReturnValueOnce(new Promise((r) => (answerLogin = r)));
    let tokenSaved: () => void = () => {};
    saveToken.mockReturnValueOnce(new Promise<void>((r) => (tokenSaved = r)));
    type("you@example.com", "u@x.cn");
    type("登录密码", "pw");
    fireEvent.click(mainButton());
    expect(mainButton().textContent).toBe("登录中…");
    expect(mainButton().disabled).toBe(true);
    await act(async () => answerLogin({ ok: true, token: "tok-9" }));
    expect(saveToken).toHaveBeenCalledWith("tok-9");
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
    expect(auth.register).not.toHaveBeenCalled();
  });

  it("accepts a 6-character password and sends the e-mail as the missing nickname", async () => {
    auth.register.mockResolvedValueOnce({ ok: false });
    toRegister("", "u@x.cn", "123456");
    fireEvent.click(mainButton());
    await settled();
    expect(auth.register).toHaveBeenCalledWith("u@x.cn", "123456", "u@x.cn");
    expect(message()).toBe("err: 注册失败");
  });

  it("shows the service's refusal", async () => {
    auth.register.mockResolvedValueOnce({ ok: false, error: "邮箱已注册" });
    toRegister("阿明", "u@x.cn", "secret1");
    fireEvent.click(mainButton());
    await settled();
    expect(message()).toBe("err: 邮箱已注册");
    expect(field("你的昵称").value).toBe("阿明");
  });

  it("moves to the verify stage with the e-mail and a focused code field", async () => {
    await toVerify();
    expect(auth.register).toHaveBeenCalledWith("u@x.cn", "secret1", "阿明");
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
    expect(auth.verify).not.toHaveBeenCalled();
    auth.verify.mockResolvedValueOnce({ ok: false });
    type("000000", "abcdef");
    fireEvent.keyDown(field("000000"), { key: "Enter" });
    await settled();
    expect(auth.verify).toHaveBeenCalledWith("u@x.cn", "abcdef");
    expect(message()).toBe("err: 验证失败");
    expect(auth.login).not.toHaveBeenCalled();
  });

  it("stays on the verify stage when sign-in after verification is refused", async () => {
    auth.verify.mockResolvedValueOnce({ ok: true });
    auth.login.mockResolvedValueOnce({ ok: false, error: "账号已停用" });
    type("000000", "123456");
    click("验证并登录");
    await settled();
    expect(auth.login).toHaveBeenCalledWith("u@x.cn", "secret1");
    expect(message()).toBe("err: 账号已停用");
    expect(field("000000").value).toBe("123456");
  });

  it("signs in after verification", async () => {
    auth.verify.mockResolvedValueOnce({ ok: true });
    auth.login.mockResolvedValueOnce({ ok: true, token: "tok-1" });
    type("000000", "123456");
    click("验证并登录");
    await waitFor(() => expect(onLogin).toHaveBeenCalledTimes(1));
    expect(saveToken).toHaveBeenCalledWith("tok-1");
  });

  it("reports a lost connection during verification", async () => {
    auth.verify.mockRejectedValueOnce(new TypeError("Load failed"));
    type("000000", "123456");
    click("验证并登录");
    await settled();
    expect(message()).toBe("err: 连接失败:Load failed");
  });

  it("resends once per click and shows nothing, even when resending fails", async () => {
    auth.resend.mockRejectedValueOnce(new TypeError("offline"));
    click("重发");
    click("重发");
    click("重发");
    await act(async () => {});
    expect(auth.resend.mock.calls).toEqual([["u@x.cn"], ["u@x.cn"], ["u@x.cn"]]);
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
