import { describe, expect, it } from "vitest";
import { avatarLetter, formatYuan, namesSession, readBalanceAnswer } from "./session";

describe("namesSession", () => {
  it.each([
    ["invalid token", true],
    ["会话已过期,请重新登录", true],
    ["no such session", true],
    ["tokenless", true],
    ["Token expired", false],
    ["Session expired", false],
    ["SESSION", false],
    ["余额服务暂不可用", false],
    ["", false],
  ])("%j → %s", (error, invalid) => {
    expect(namesSession(error)).toBe(invalid);
  });
});

describe("readBalanceAnswer", () => {
  it("reads the account on ok, and a missing error as not naming the session", () => {
    expect(readBalanceAnswer({ ok: true, display_name: "阿明", balance_yuan: 12.5 })).toEqual({
      result: "ok",
      account: { name: "阿明", balance: 12.5 },
    });
    expect(readBalanceAnswer({ ok: false })).toEqual({ result: "neterr" });
    expect(readBalanceAnswer({ error: "token expired" })).toEqual({ result: "invalid" });
  });
});

describe("top bar texts", () => {
  it.each([
    [3, "¥3.00"],
    [12.5, "¥12.50"],
    [0, "¥0.00"],
    [4.68, "¥4.68"],
  ])("balance %s shows as %s", (amount, text) => {
    expect(formatYuan(amount)).toBe(text);
  });

  it.each([
    ["阿明", "阿"],
    ["𠮷野家", "𠮷"],
    ["👨‍👩‍👧 家", "👨"],
    ["bob", "b"],
    ["", "我"],
  ])("avatar of %j is %j", (name, letter) => {
    expect(avatarLetter({ name, balance: 0 })).toBe(letter);
  });

  it("shows 我 without account info", () => {
    expect(avatarLetter(null)).toBe("我");
  });
});
