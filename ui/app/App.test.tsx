import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Envelope } from "../core/api";
import { RequestFailure } from "../core/network";
import { scriptedApi, type ScriptedApi, type ScriptedReply } from "../testing/scriptedApi";
import type { DramaWorkspaceProps } from "../workspace/frame/DramaWorkspace";
import { App } from "./App";

vi.mock("../gallery/ProjectGallery", () => ({
  ProjectGallery: ({ onOpen }: { onOpen: (id: string) => void }) => (
    <button onClick={() => onOpen("d-1")}>打开剧</button>
  ),
}));
let workspace: DramaWorkspaceProps | undefined;
vi.mock("../workspace/frame/DramaWorkspace", () => ({
  DramaWorkspace: (props: DramaWorkspaceProps) => {
    workspace = props;
    return <div>workspace {String(props.id)}</div>;
  },
}));

let service: ScriptedApi;
const tokens = { load: vi.fn<() => Promise<string>>(), save: vi.fn(), clear: vi.fn() };

/** The answers of the next balance requests, in order; a request after them stays unanswered. */
function balanceAnswers(...answers: ScriptedReply[]) {
  const queue = [...answers];
  service.auto("auth.balance", () => queue.shift() ?? new Promise<Envelope>(() => {}));
}

async function start(token: string) {
  tokens.load.mockResolvedValue(token);
  render(<App api={service.api} tokens={tokens} />);
  expect(screen.getByText("启动中…")).toBeTruthy();
  await screen.findByText(/织影工坊|登录/, { selector: ".logo, .lg-tabs button" });
}

const signInShown = () => document.querySelector(".lg") !== null;
const avatar = () => screen.getByTitle("登出").textContent;
const balance = () => document.querySelector(".bal")?.textContent ?? null;

beforeEach(() => {
  service = scriptedApi();
  tokens.clear.mockResolvedValue(undefined);
  workspace = undefined;
});
afterEach(() => {
  cleanup();
  vi.resetAllMocks();
});

describe("start-up gate", () => {
  it("with no stored token shows sign-in and sends no request", async () => {
    await start("");
    expect(signInShown()).toBe(true);
    expect(service.count("auth.balance")).toBe(0);
    expect(tokens.clear).not.toHaveBeenCalled();
  });

  it.each(["token expired", "会话已失效", "unknown session"])(
    "forgets a session refused with %j",
    async (error) => {
      balanceAnswers({ ok: false, error });
      await start("tok");
      expect(signInShown()).toBe(true);
      expect(tokens.clear).toHaveBeenCalledTimes(1);
    },
  );

  it.each<[string, ScriptedReply]>([
    ["a capitalised Token", { ok: false, error: "Token expired" }],
    ["another refusal", { ok: false, error: "服务维护中" }],
    ["a refusal without error", { ok: false }],
    ["no connection", new TypeError("Failed to fetch")],
  ])("keeps the session on %s, without account info", async (_case, reply) => {
    balanceAnswers(reply);
    await start("tok");
    expect(signInShown()).toBe(false);
    expect(tokens.clear).not.toHaveBeenCalled();
    expect(balance()).toBeNull();
    expect(avatar()).toBe("我");
  });

  it("opens the frame with the account's balance and initial", async () => {
    balanceAnswers({ ok: true, display_name: "𠮷田", balance_yuan: 3 });
    await start("tok");
    expect(balance()).toBe("余额 ¥3.00");
    expect(avatar()).toBe("𠮷");
  });
});

describe("start-up without an answer", () => {
  const wake = () => act(() => void window.dispatchEvent(new Event("online")));

  it("says the service cannot be reached, and shows the account once it answers", async () => {
    balanceAnswers(new RequestFailure("timeout", 15_000));
    await start("tok");
    expect(signInShown()).toBe(false);
    const notice = screen.getByRole("button", { name: /重试$/ });
    expect(notice.getAttribute("title")).toBe("连不上服务,余额没有加载出来:服务 15 秒内没有回应");
    expect(balance()).toBeNull();
    balanceAnswers(new RequestFailure("unreachable"), {
      ok: true,
      display_name: "阿明",
      balance_yuan: 2,
    });
    fireEvent.click(notice);
    await waitFor(() =>
      expect(screen.getByRole("button", { name: /重试$/ }).getAttribute("title")).toMatch(
        /连不上服务,请检查网络$/,
      ),
    );
    expect(service.count("auth.balance")).toBe(2);
    await wake();
    await waitFor(() => expect(balance()).toBe("余额 ¥2.00"));
    expect(screen.queryByRole("button", { name: /重试$/ })).toBeNull();
    expect(avatar()).toBe("阿");
  });

  it("signs out when the first answer after such a start refuses the session", async () => {
    balanceAnswers(new RequestFailure("broken"), { ok: false, error: "会话已失效" });
    await start("tok");
    expect(signInShown()).toBe(false);
    await wake();
    await waitFor(() => expect(signInShown()).toBe(true));
    expect(tokens.clear).toHaveBeenCalledTimes(1);
  });

  it("after an answered start, a later refusal never signs out", async () => {
    balanceAnswers({ ok: true, display_name: "阿明", balance_yuan: 5 });
    await start("tok");
    fireEvent.click(screen.getByText("打开剧"));
    balanceAnswers({ ok: false, error: "会话已失效" });
    await act(async () => workspace!.onBack());
    expect(signInShown()).toBe(false);
    expect(tokens.clear).not.toHaveBeenCalled();
  });
});

describe("signing in", () => {
  it("opens the frame at once, without waiting for the balance", async () => {
    tokens.load.mockResolvedValue("");
    render(<App api={service.api} tokens={tokens} />);
    await screen.findByPlaceholderText("登录密码");
    service.auto("auth.login", { ok: true, token: "tok-2" });
    balanceAnswers(new Promise<Envelope>(() => {}));
    fireEvent.change(screen.getByPlaceholderText("you@example.com"), {
      target: { value: "a@b.cn" },
    });
    fireEvent.change(screen.getByPlaceholderText("登录密码"), { target: { value: "secret" } });
    fireEvent.click(document.querySelector(".lg-btn")!);
    // The gallery is up while the balance (which never answers here) is still out.
    await screen.findByText("打开剧");
    expect(service.count("auth.balance")).toBe(1);
    expect(balance()).toBeNull();
  });
});

describe("signed in", () => {
  it("signs out by clearing the token, and back in through the sign-in screen", async () => {
    balanceAnswers({ ok: true, display_name: "阿明", balance_yuan: 5 });
    await start("tok");
    fireEvent.click(screen.getByTitle("登出"));
    await waitFor(() => expect(signInShown()).toBe(true));
    expect(tokens.clear).toHaveBeenCalledTimes(1);
  });

  it("passes balance 0 to a drama opened without account info", async () => {
    balanceAnswers(new TypeError("offline"));
    await start("tok");
    fireEvent.click(screen.getByText("打开剧"));
    expect(screen.getByText("workspace d-1")).toBeTruthy();
    expect(workspace?.balance).toBe(0);
    expect(document.querySelector(".top")).toBeNull();
  });

  it("keeps a balance from the workspace until the refresh after leaving answers", async () => {
    balanceAnswers({ ok: true, display_name: "阿明", balance_yuan: 5 });
    await start("tok");
    fireEvent.click(screen.getByText("打开剧"));
    let answerRefresh: (a: Envelope) => void = () => {};
    balanceAnswers(new Promise((r) => (answerRefresh = r)));
    act(() => workspace!.onBalance(4.68));
    act(() => workspace!.onBack());
    expect(balance()).toBe("余额 ¥4.68");
    await act(async () => answerRefresh({ ok: true, display_name: "阿明", balance_yuan: 4.5 }));
    expect(balance()).toBe("余额 ¥4.50");
  });
});
