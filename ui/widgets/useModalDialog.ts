import { useEffect, useId, useRef } from "react";
import { firstFocus, wrapTab } from "./focusables";
import { usingKeys } from "./inputModality";

export interface ModalDialogOptions {
  /** What Escape does: exactly the dialog's own "取消". */
  onCancel: () => void;
  /** While the dialog works, Escape does nothing, as its backdrop and "取消" do nothing. */
  busy?: boolean;
  /** False while the dialog has nothing to focus yet (loading); focus moves in once it does. */
  ready?: boolean;
  /**
   * "always": the first field takes focus on opening, as the dialog always did. "keys" (the
   * default): only when opened from the keyboard; opened with the mouse, the panel itself holds
   * focus, so the dialog looks as it always did (no focused field) until the user picks one.
   */
  fieldFocus?: "always" | "keys";
}

/**
 * The modal behaviour every dialog and the palette share: a dialog role named by its heading,
 * focus moved in on opening (the first field, else the first button), kept inside while open,
 * and handed back to the element that had it (the opener) on closing; Escape cancels.
 *
 * Spread `dialogProps` on the panel and put `titleId` on its heading.
 */
export function useModalDialog({
  onCancel,
  busy = false,
  ready = true,
  fieldFocus = "keys",
}: ModalDialogOptions) {
  const panel = useRef<HTMLDivElement>(null);
  const titleId = useId();
  // The listeners live as long as the dialog; they read the latest props.
  const latest = useRef({ onCancel, busy });
  useEffect(() => {
    latest.current = { onCancel, busy };
  });

  useEffect(() => {
    const root = panel.current;
    if (!root) return;
    const opener = document.activeElement;
    const focusField = fieldFocus === "always" || usingKeys();
    ((focusField && firstFocus(root)) || root).focus();
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        if (latest.current.busy) return;
        event.preventDefault();
        latest.current.onCancel();
      } else if (event.key === "Tab") {
        const next = wrapTab(root, document.activeElement, event.shiftKey);
        if (next) {
          event.preventDefault();
          next.focus();
        }
      }
    };
    // Focus that lands outside (a click on the page behind, a control that vanished) comes back.
    const onFocusIn = (event: FocusEvent) => {
      if (event.target instanceof Node && !root.contains(event.target)) {
        (firstFocus(root) ?? root).focus();
      }
    };
    document.addEventListener("keydown", onKeyDown);
    document.addEventListener("focusin", onFocusIn);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      document.removeEventListener("focusin", onFocusIn);
      if (opener instanceof HTMLElement && opener.isConnected) opener.focus();
    };
    // Once per opening: fieldFocus is fixed for a dialog.
  }, []);

  // A dialog that opened while loading holds focus on its panel until its fields appear.
  useEffect(() => {
    const root = panel.current;
    if (ready && root && document.activeElement === root && usingKeys()) firstFocus(root)?.focus();
  }, [ready]);

  return {
    titleId,
    dialogProps: {
      ref: panel,
      role: "dialog",
      "aria-modal": true,
      "aria-labelledby": titleId,
      tabIndex: -1,
    } as const,
  };
}
