import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { watchInputModality } from "./inputModality";
import { useModalDialog } from "./useModalDialog";
import { layAsGrid, placeAt } from "../testing/layout";
import { keepInPlace } from "./keepInPlace";
import { arrowTarget, gridTarget, measuredColumns, rovingItem, useRoving } from "./useRoving";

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

/** A roving list of `labels`, laid out however the test places them. */
function List(props: { labels: string[]; selected?: number; onPress: (i: number) => void }) {
  const { labels, selected, onPress } = props;
  const roving = useRoving("items", labels.length, selected);
  return (
    <div>
      {labels.map((label, i) => (
        <div key={label} {...rovingItem(roving.keys, i, i === roving.stop, () => onPress(i))}>
          {label}
        </div>
      ))}
    </div>
  );
}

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

  it("is one Tab stop at the selected item; arrows move focus, Enter presses", async () => {
    const user = userEvent.setup();
    const pressed: number[] = [];
    render(<List labels={["甲", "乙", "丙"]} selected={1} onPress={(i) => pressed.push(i)} />);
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

describe("roving grid", () => {
  // 10 items, 4 to a row: 0-3, 4-7, 8-9.
  it.each([
    ["ArrowDown", 1, 4, 5],
    ["ArrowDown", 5, 4, 9],
    ["ArrowDown", 6, 4, 9], // the row below is short: its last item
    ["ArrowDown", 8, 4, 8], // the last row: stays
    ["ArrowUp", 9, 4, 5],
    ["ArrowUp", 2, 4, 2], // the first row: stays
    ["ArrowRight", 3, 4, 4], // sideways the grid reads as a list
    ["ArrowLeft", 4, 4, 3],
    ["End", 1, 4, 9],
    ["ArrowDown", 1, 1, 2], // one column: a list
    ["ArrowDown", 1, 10, 2], // one row: a list
  ])("%s from %i with %i columns goes to %i", (key, from, columns, to) => {
    expect(gridTarget(key, from, 10, columns)).toBe(to);
  });

  it.each([
    [4, 10, 4],
    [3, 10, 3],
    [1, 3, 1],
    [5, 3, 3],
  ])("%i to a row, %i items: %i columns measured", (columns, count, measured) => {
    const items = Array.from({ length: count }, () => document.createElement("div"));
    layAsGrid(items, columns);
    expect(measuredColumns(items)).toBe(measured);
  });

  it("moves by the rows laid out at the moment of the key, so a narrower window moves less", async () => {
    const user = userEvent.setup();
    const pressed: number[] = [];
    render(<List labels={["一", "二", "三", "四", "五", "六"]} onPress={(i) => pressed.push(i)} />);
    const cells = screen.getAllByRole("button");
    layAsGrid(cells, 3);
    await user.tab();
    await user.keyboard("{ArrowDown}");
    expect(document.activeElement).toBe(cells[3]);
    layAsGrid(cells, 2); // the window got narrower
    await user.keyboard("{ArrowUp}");
    expect(document.activeElement).toBe(cells[1]);
    await user.keyboard("{ArrowRight}{ArrowDown}{Enter}");
    expect(document.activeElement).toBe(cells[4]);
    expect(pressed).toEqual([4]);
  });
});

describe("keeping a pressed row in place", () => {
  /** A scrolling pane of `height` at the top of the window, holding `row`. */
  function pane(row: HTMLElement, height: number) {
    const el = document.createElement("div");
    el.style.overflowY = "auto";
    el.append(row);
    document.body.append(el);
    placeAt(el, () => 0, height);
    return el;
  }

  it.each([
    // Row at 300 in the content; rows unfolding above it push it to 500: the pane follows.
    ["content added above", 300, 500, 600, 0, 200],
    ["content removed above", 500, 300, 600, 200, 0],
    ["nothing moves", 300, 300, 600, 0, 0],
    // The row sat at the foot of the pane, half hidden: it is brought fully in.
    ["a half-hidden row", 580, 580, 600, 0, 20],
  ])("%s: scrolled to %i", (_, before, after, height, scrolledFrom, scrolledTo) => {
    const row = document.createElement("div");
    const view = pane(row, height);
    view.scrollTop = scrolledFrom;
    let contentTop = before;
    placeAt(row, () => contentTop - view.scrollTop, 40);
    let changed = false;
    keepInPlace(row, () => {
      changed = true;
      contentTop = after;
    });
    expect(changed).toBe(true);
    expect(view.scrollTop).toBe(scrolledTo);
    view.remove();
  });
});
