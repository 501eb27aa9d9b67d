import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { watchInputModality } from "./inputModality";
import { useModalDialog } from "./useModalDialog";
import { arrowTarget, rovingItem, useRoving } from "./useRoving";

afterEach(cleanup);

function Dialog({ busy, onCancel }: { busy: boolean; onCancel: () => void }) {
  const { titleId, dialogProps } = useModalDialog({ onCancel, busy, fieldFocus: "always" });
  return (
    <div {...dialogProps}>
      <h2 id={titleId}>✨ 新建</h2>
      <input aria-label="剧名" />
      <button>取消</button>
      <button>生成</button>
    </div>
  );
}

function Page({ busy = false }: { busy?: boolean }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button onClick={() => setOpen(true)}>打开</button>
      <button>页面上的按钮</button>
      {open && <Dialog busy={busy} onCancel={() => setOpen(false)} />}
    </>
  );
}

describe("modal dialog", () => {
  it("is named by its heading, takes focus, keeps it over Tab, and gives it back on Escape", async () => {
    const user = userEvent.setup();
    render(<Page />);
    await user.click(screen.getByText("打开"));
    const dialog = screen.getByRole("dialog", { name: "✨ 新建" });
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    expect(document.activeElement).toBe(screen.getByLabelText("剧名"));
    for (let i = 0; i < 7; i++) {
      await user.tab();
      expect(dialog.contains(document.activeElement)).toBe(true);
    }
    for (let i = 0; i < 7; i++) {
      await user.tab({ shift: true });
      expect(dialog.contains(document.activeElement)).toBe(true);
    }
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(screen.getByText("打开"));
  });

  it("stays open on Escape while it works", async () => {
    const user = userEvent.setup();
    render(<Page busy />);
    await user.click(screen.getByText("打开"));
    await user.keyboard("{Escape}");
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("opened with the mouse, focuses its panel rather than a field unless asked", async () => {
    function MouseDialog() {
      const { titleId, dialogProps } = useModalDialog({ onCancel: () => {} });
      return (
        <div {...dialogProps}>
          <h2 id={titleId}>设置</h2>
          <input aria-label="昵称" />
        </div>
      );
    }
    const stop = watchInputModality();
    try {
      fireEvent.pointerDown(document.body);
      const { unmount } = render(<MouseDialog />);
      expect(document.activeElement).toBe(screen.getByRole("dialog"));
      unmount();
      fireEvent.keyDown(document.body, { key: "Enter" });
      render(<MouseDialog />);
      expect(document.activeElement).toBe(screen.getByLabelText("昵称"));
    } finally {
      stop();
    }
  });
});

describe("roving list", () => {
  it.each([
    ["ArrowDown", 1, 3, 2],
    ["ArrowRight", 2, 3, 2],
    ["ArrowUp", 0, 3, 0],
    ["ArrowLeft", 2, 3, 1],
    ["Home", 2, 3, 0],
    ["End", 0, 3, 2],
    ["a", 1, 3, undefined],
    ["ArrowDown", 0, 0, undefined],
  ])("%s from %i of %i goes to %s", (key, from, count, to) => {
    expect(arrowTarget(key, from, count)).toBe(to);
  });

  function List({ onPress }: { onPress: (i: number) => void }) {
    const roving = useRoving("items", 3, 1);
    return (
      <div>
        {["甲", "乙", "丙"].map((label, i) => (
          <div key={label} {...rovingItem(roving.keys, i, i === roving.stop, () => onPress(i))}>
            {label}
          </div>
        ))}
      </div>
    );
  }

  it("is one Tab stop at the selected item; arrows move focus, Enter presses", async () => {
    const user = userEvent.setup();
    const pressed: number[] = [];
    render(<List onPress={(i) => pressed.push(i)} />);
    const items = screen.getAllByRole("button");
    expect(items.map((item) => item.tabIndex)).toEqual([-1, 0, -1]);
    await user.tab();
    expect(document.activeElement).toBe(items[1]);
    await user.keyboard("{ArrowDown}");
    expect(document.activeElement).toBe(items[2]);
    // The stop follows focus, so Tab comes back to the item left last.
    expect(items.map((item) => item.tabIndex)).toEqual([-1, -1, 0]);
    await user.keyboard("{Enter}");
    await user.keyboard("{Home} ");
    expect(pressed).toEqual([2, 0]);
  });
});
