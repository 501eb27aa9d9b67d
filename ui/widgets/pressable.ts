import type { KeyboardEvent } from "react";

/** Enter or Space on the element itself (not on a control inside it) presses it. */
export function isPress(event: KeyboardEvent<HTMLElement>): boolean {
  return event.target === event.currentTarget && (event.key === "Enter" || event.key === " ");
}

/**
 * What makes an element that is not a <button> work like one: the button role, a place in the
 * Tab order, and Enter or Space doing what a click does. Spread on the element beside its class.
 */
export function pressable(onPress: () => void) {
  return {
    role: "button",
    tabIndex: 0,
    onClick: onPress,
    onKeyDown: (event: KeyboardEvent<HTMLElement>) => {
      if (!isPress(event)) return;
      event.preventDefault(); // Space would scroll the pane
      onPress();
    },
  } as const;
}
