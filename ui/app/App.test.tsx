import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Envelope } from "../core/api";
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
