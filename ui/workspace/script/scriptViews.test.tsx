import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DRAMA, Live, storeShowing } from "../../testing/storeFixture";
import { ScriptInspector } from "./ScriptInspector";
import { ScriptView } from "./ScriptView";

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe("ScriptView", () => {
  it("moves between its three faces and saves on blur, never an emptied text", async () => {
    const { store, service } = await storeShowing(DRAMA);
    const { container } = render(<Live store={store} view={ScriptView} />);
    expect(screen.getByRole("button", { name: "✨ AI 生成本集剧本" })).toBeTruthy();
    expect(container.querySelector(".sb-sub")?.textContent).toBe("未生成");

    act(() => store.setScriptText("第1场 咖啡馆\n\n林晚：你好"));
    expect(container.querySelector(".sb-sub")?.textContent).toBe("2 行");
    expect(container.querySelectorAll(".script-doc .sl").length).toBe(2);

    fireEvent.click(screen.getByRole("button", { name: "编辑原文" }));
    const editor = container.querySelector("textarea.script-editor") as HTMLTextAreaElement;
    fireEvent.change(editor, { target: { value: "林晚：改过了" } });
    fireEvent.blur(editor);
    await act(async () => {});
    expect(service.pending("drama.saveScript")[0].args).toEqual([1, "林晚：改过了"]);

    fireEvent.change(editor, { target: { value: "" } });
    expect(container.querySelector("textarea")).toBeNull();
    expect(container.querySelector(".empty-hint")?.textContent).toContain("本集还没有剧本");
    expect(service.count("drama.saveScript")).toBe(1);
  });
});

describe("ScriptView's 编辑原文", () => {
  it("puts the caret in the editor: at the end at first, then where it was left, per episode", async () => {
    const user = userEvent.setup();
    const { store } = await storeShowing(DRAMA);
    act(() => store.showScript("第1场 咖啡馆\n林晚：你好"));
    const { container } = render(<Live store={store} view={ScriptView} />);
    const editor = () => container.querySelector<HTMLTextAreaElement>("textarea.script-editor");
    const caret = () => [editor()?.selectionStart, editor()?.selectionEnd];
    const toggle = () => container.querySelector<HTMLButtonElement>(".script-bar .tbtn")!;

    toggle().focus();
    await user.keyboard("{Enter}");
    expect(document.activeElement).toBe(editor());
    expect(caret()).toEqual([13, 13]);
    await user.keyboard("！");
    expect(store.getState().scriptText).toBe("第1场 咖啡馆\n林晚：你好！");

    editor()!.setSelectionRange(3, 5);
    await user.click(toggle()); // 预览: the editor goes, its caret is noted
    expect(editor()).toBeNull();
    await user.click(toggle());
    expect(document.activeElement).toBe(editor());
    expect(caret()).toEqual([3, 5]);

    // Another episode's editor opens with the caret at its end.
    await user.click(toggle());
    act(() => store.selectEpisode(1));
    act(() => store.showScript("第二集"));
    await user.click(toggle());
    expect(document.activeElement).toBe(editor());
    expect(caret()).toEqual([3, 3]);
  });

  it("an editor shown without the button (kept on from before) does not take focus", async () => {
    const { store } = await storeShowing(DRAMA);
    act(() => store.showScript("林晚：原稿", { edit: true }));
    const { container } = render(<Live store={store} view={ScriptView} />);
    expect(container.querySelector("textarea.script-editor")).not.toBeNull();
    expect(document.activeElement).toBe(document.body);
  });
});

describe("ScriptView and text the service does not hold", () => {
  it("says a failed save plainly and discards it; a failed fetch offers a retry, not the paid button", async () => {
    const { store, service } = await storeShowing(DRAMA);
    act(() => store.showScript("林晚：原稿", { edit: true }));
    const { container } = render(<Live store={store} view={ScriptView} />);
    const editor = container.querySelector("textarea.script-editor") as HTMLTextAreaElement;
    fireEvent.change(editor, { target: { value: "林晚：改了" } });
    expect(container.querySelector(".script-note")).toBeNull(); // typing is not worth a word
    fireEvent.blur(editor);
    await act(async () => {});
    service.fail("drama.saveScript", new TypeError("Load failed"));
    await act(async () => {});
    expect(container.querySelector(".script-note.failed")?.textContent).toMatch(
      /^本集剧本没有保存到服务端。\d\d:\d\d 起的修改已作为草稿保留在本机/,
    );

    fireEvent.click(screen.getByRole("button", { name: "丢弃草稿" }));
    expect(container.querySelector(".script-note")).toBeNull();
    await act(async () => {});
    service.fail("drama.getScript", new TypeError("Load failed"));
    await act(async () => {});
    expect(container.querySelector(".script-failed")?.textContent).toContain("没能从服务端载入");
    expect(screen.queryByRole("button", { name: "✨ AI 生成本集剧本" })).toBeNull();
    expect(container.querySelector(".sb-sub")?.textContent).toBe("");
    fireEvent.click(screen.getByRole("button", { name: "重试" }));
    await act(async () => {});
    service.answer("drama.getScript", { ok: true, script: "林晚：服务端的" });
    await act(async () => {});
    expect(store.getState().scriptText).toBe("林晚：服务端的");
    expect(container.querySelector(".script-failed")).toBeNull();
  });
});

describe("ScriptView and the version a regenerate replaced", () => {
  it("offers it back with its time until the next edit, and restores it with a save", async () => {
    const { store, service } = await storeShowing(DRAMA);
    act(() => store.showScript("林晚：原稿", { edit: true }));
    const { container } = render(<Live store={store} view={ScriptView} />);
    const editor = () => container.querySelector("textarea.script-editor") as HTMLTextAreaElement;
    const offer = () => container.querySelector(".script-note.previous");
    const regenerate = async (script: string) => {
      fireEvent.click(screen.getByRole("button", { name: "重新生成" }));
      await act(async () => {});
      service.answer("drama.genScript", { ok: true, script });
      await act(async () => {});
    };
    fireEvent.change(editor(), { target: { value: "林晚：我改的" } });
    await regenerate("林晚：AI 写的");
    expect(editor().value).toBe("林晚：AI 写的");
    expect(offer()?.textContent).toMatch(
      /^本集剧本在 \d\d:\d\d 换成了服务端的新版本,之前的版本保留在本机。恢复之前的版本$/,
    );

    fireEvent.click(screen.getByRole("button", { name: "恢复之前的版本" }));
    expect(editor().value).toBe("林晚：我改的");
    expect(offer()).toBeNull();
    await act(async () => {});
    expect(service.pending("drama.saveScript").map((c) => c.args)).toEqual([[1, "林晚：我改的"]]);
    expect(service.count("drama.genScript")).toBe(1);
    service.answer("drama.saveScript", { ok: true });
    await act(async () => {});

    await regenerate("林晚：AI 又写的");
    expect(offer()).not.toBeNull();
    fireEvent.change(editor(), { target: { value: "林晚：AI 又写的。" } });
    expect(offer()).toBeNull();
  });
});

describe("ScriptInspector", () => {
  it("shows the first scene heading, the counts and the split button only with a screenplay", async () => {
    const { store } = await storeShowing(DRAMA);
    store.selectEpisode(1);
    const { container } = render(<Live store={store} view={ScriptInspector} />);
    const values = () => [...container.querySelectorAll(".fld > div")].map((el) => el.textContent);
    expect(values()).toEqual(["—", "0 行 · 1 分镜", "未生成"]);
    expect(container.querySelector(".if")).toBeNull();
    act(() => {
      store.setScriptText("林晚：嗯\n  内景 客厅 夜\n");
      store.setBusy("splitting", true);
    });
    expect(values()).toEqual(["内景 客厅 夜", "2 行 · 1 分镜", "已生成,可切分镜"]);
    const split = screen.getByRole("button", { name: "切分镜中…" }) as HTMLButtonElement;
    expect(split.disabled).toBe(true);
  });
});
