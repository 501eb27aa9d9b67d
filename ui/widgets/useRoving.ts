import { useCallback, useMemo, useState, type KeyboardEvent } from "react";
import { isPress } from "./pressable";

const NEXT = new Set(["ArrowDown", "ArrowRight"]);
const PREVIOUS = new Set(["ArrowUp", "ArrowLeft"]);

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
 * items of its group (in document order), Enter or Space presses it, a click presses it.
 */
export function rovingItem(keys: RovingKeys, position: number, stop: boolean, onPress: () => void) {
  return {
    role: "button" as string,
    "data-rove": keys.group,
    tabIndex: stop ? 0 : -1,
    onFocus: (event: { target: EventTarget; currentTarget: EventTarget }) => {
      if (event.target === event.currentTarget) keys.onItemFocus(position);
    },
    onClick: onPress,
    onKeyDown: (event: KeyboardEvent<HTMLElement>) => {
      if (isPress(event)) {
        event.preventDefault();
        onPress();
        return;
      }
      if (event.target !== event.currentTarget) return;
      const items = [...document.querySelectorAll<HTMLElement>(`[data-rove="${keys.group}"]`)];
      const target = arrowTarget(event.key, items.indexOf(event.currentTarget), items.length);
      if (target === undefined) return;
      event.preventDefault();
      items[target].focus();
    },
  } as const;
}
