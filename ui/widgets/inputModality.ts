// Whether the user is working with the keyboard or with a pointer right now. The focus rings
// of the theme show only while the keyboard is in use (the page's root then carries
// `data-keys`): a text field matches :focus-visible even when clicked, and a mouse user must
// see every control exactly as before.

const KEYS_ATTRIBUTE = "data-keys";

/** True when the last input was a key press (not a pointer). */
export function usingKeys(doc: Document = document): boolean {
  return doc.documentElement.hasAttribute(KEYS_ATTRIBUTE);
}

/** Follows the user's input from now on; answers the function that stops following. */
export function watchInputModality(doc: Document = document): () => void {
  const root = doc.documentElement;
  const onKey = (event: KeyboardEvent) => {
    // A modifier alone (Ctrl for a shortcut, Shift before a click) is no move to the keyboard.
    if (["Control", "Shift", "Alt", "Meta"].includes(event.key)) return;
    root.setAttribute(KEYS_ATTRIBUTE, "");
  };
  const onPointer = () => root.removeAttribute(KEYS_ATTRIBUTE);
  // Capture, so the mode is set before any handler of the same event moves focus.
  doc.addEventListener("keydown", onKey, true);
  doc.addEventListener("pointerdown", onPointer, true);
  return () => {
    doc.removeEventListener("keydown", onKey, true);
    doc.removeEventListener("pointerdown", onPointer, true);
    root.removeAttribute(KEYS_ATTRIBUTE);
  };
}
