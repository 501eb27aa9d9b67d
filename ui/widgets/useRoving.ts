import { useCallback, useMemo, useState, type KeyboardEvent, type MouseEvent } from "react";
import { isPress } from "./pressable";

const NEXT = new Set(["ArrowDown", "ArrowRight"]);
const PREVIOUS = new Set(["ArrowUp", "ArrowLeft"]);
const VERTICAL = new Set(["ArrowUp", "ArrowDown"]);

/**
 * The position an arrow key (or Home, End) moves to in a list of `count` items, or none for
 * any other key. The ends do not wrap.
 */
export function arrowTarget(key: string, position: number, count: number): number | undefined {
  if (count === 0 || position < 0) return undefined;
  if (NEXT.has(key)) return Math.min(position + 1, count - 1);
  if (PREVIOUS.has(key)) return Math.max(position - 1, 0);
  if (key === "Home") return 0;
  if (key === "End") return count - 1;
  return undefined;
}

/**
 * Where an arrow key moves in items laid out `columns` to a row: ArrowUp and ArrowDown go to
 * the same column of the row above or below (the last item when the row below is short), the
 * other keys as in a list. One row, or one column, is a plain list.
 */
export function gridTarget(
  key: string,
  position: number,
  count: number,
  columns: number,
): number | undefined {
  const rows = Math.ceil(count / Math.max(columns, 1));
  if (columns <= 1 || rows <= 1 || position < 0 || position >= count) {
    return arrowTarget(key, position, count);
  }
  const row = Math.floor(position / columns);
  if (key === "ArrowDown")
    return row === rows - 1 ? position : Math.min(position + columns, count - 1);
  if (key === "ArrowUp") return row === 0 ? position : position - columns;
  return arrowTarget(key, position, count);
}

/** How many of `items` (in document order) share the first one's row on screen. */
export function measuredColumns(items: HTMLElement[]): number {
  if (items.length === 0) return 1;
  const top = items[0].getBoundingClientRect().top;
  let columns = 1;
  while (columns < items.length && sameRow(items[columns].getBoundingClientRect().top, top)) {
    columns++;
  }
  return columns;
}

function sameRow(a: number, b: number): boolean {
  return Math.abs(a - b) < 1;
}

/** The list-wide part of a roving list, stable across renders (memoised rows keep it). */
export interface RovingKeys {
  group: string;
  onItemFocus: (position: number) => void;
}

/**
 * A list that is one Tab stop (roving tabindex). The stop is the item focused last, else the
 * selected one, else the first. Each item spreads `rovingItem(...)`.
 */
export function useRoving(group: string, count: number, selected = 0) {
  const [focused, setFocused] = useState<number | null>(null);
  const onItemFocus = useCallback((position: number) => setFocused(position), []);
  const keys = useMemo<RovingKeys>(() => ({ group, onItemFocus }), [group, onItemFocus]);
  let stop = 0;
  if (focused !== null && focused < count) stop = focused;
  else if (selected >= 0 && selected < count) stop = selected;
  return { keys, stop };
}

/**
 * One item of a roving list working as a button: arrow keys, Home and End move focus along the
 * items of its group (in document order; by rows where they wrap into a grid), Enter or Space
 * presses it, a click presses it. `onPress` is given the item.
 */
export function rovingItem(
  keys: RovingKeys,
  position: number,
  stop: boolean,
  onPress: (item: HTMLElement) => void,
) {
  return {
    role: "button" as string,
    "data-rove": keys.group,
    tabIndex: stop ? 0 : -1,
    onFocus: (event: { target: EventTarget; currentTarget: EventTarget }) => {
      if (event.target === event.currentTarget) keys.onItemFocus(position);
    },
    onClick: (event: MouseEvent<HTMLElement>) => onPress(event.currentTarget),
    onKeyDown: (event: KeyboardEvent<HTMLElement>) => {
      if (isPress(event)) {
        event.preventDefault();
        onPress(event.currentTarget);
        return;
      }
      if (event.target !== event.currentTarget) return;
      const items = [...document.querySelectorAll<HTMLElement>(`[data-rove="${keys.group}"]`)];
      const position = items.indexOf(event.currentTarget);
      // Measured on each press, so the rows follow the window's width.
      const columns = VERTICAL.has(event.key) ? measuredColumns(items) : 1;
      const target = gridTarget(event.key, position, items.length, columns);
      if (target === undefined) return;
      event.preventDefault();
      items[target].focus();
    },
  } as const;
}
