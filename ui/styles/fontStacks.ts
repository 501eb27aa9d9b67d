// The theme's font stacks name the families of several systems, so that each finds its own.
// The engine tries every named family in turn for each new font description, and a family
// this machine lacks costs a font-configuration match each time: on a machine with none of
// them, most of the first screen's style and layout. Where the shell says which families the
// machine has, the stacks lose the names it has no font for before anything is laid out. The
// fonts chosen stay the same: a missing family is passed over anyway.

import { rulesOf } from "./sheets";

/** The custom properties that hold the theme's stacks; every font-family uses one of them. */
export const STACK_PROPERTIES = ["--f", "--mono"] as const;

// Names the engine resolves itself rather than looking them up as families. Apple's system
// names (-apple-system, ui-monospace and the like) are not among them: WebKitGTK looks them up
// as families, and none is one here.
const GENERIC = new Set([
  "serif",
  "sans-serif",
  "monospace",
  "cursive",
  "fantasy",
  "system-ui",
  "emoji",
  "math",
  "fangsong",
]);

/** The families of a stack as written, quotes and all, split at commas outside quotes. */
export function stackEntries(stack: string): string[] {
  const entries: string[] = [];
  let current = "";
  let quote: string | null = null;
  for (const char of stack) {
    if (quote) {
      if (char === quote) quote = null;
    } else if (char === '"' || char === "'") {
      quote = char;
    } else if (char === ",") {
      entries.push(current.trim());
      current = "";
      continue;
    }
    current += char;
  }
  entries.push(current.trim());
  return entries.filter(Boolean);
}

// Font configuration compares family names without regard to case or spaces.
const familyKey = (name: string) => name.replace(/\s+/g, "").toLowerCase();
const unquoted = (entry: string) => entry.replace(/^(["'])(.*)\1$/, "$2");

/** The stack without the families `installed` has no font for; generic names always stay. */
export function withInstalledFamilies(stack: string, installed: readonly string[]): string {
  const present = new Set(installed.map(familyKey));
  return stackEntries(stack)
    .filter((entry) => {
      const quoted = /^["']/.test(entry);
      const name = unquoted(entry);
      return (!quoted && GENERIC.has(name.toLowerCase())) || present.has(familyKey(name));
    })
    .join(", ");
}

/** The value the style sheets give a custom property on `:root`; "" when none does. */
function rootValue(document: Document, property: string): string {
  let value = "";
  for (const sheet of Array.from(document.styleSheets)) {
    for (const rule of rulesOf(sheet)) {
      if (rule instanceof CSSStyleRule && rule.selectorText === ":root") {
        value = rule.style.getPropertyValue(property).trim() || value;
      }
    }
  }
  return value;
}

/**
 * Sets each stack to its installed families on the page's root. Without a list (outside the
 * shell, or fontconfig listed nothing) the stacks stay as written: every family may be there.
 */
export function keepInstalledFamilies(document: Document, installed: readonly string[]): void {
  if (installed.length === 0) return;
  for (const property of STACK_PROPERTIES) {
    const stack = rootValue(document, property);
    const kept = stack && withInstalledFamilies(stack, installed);
    if (kept && kept !== stack) document.documentElement.style.setProperty(property, kept);
  }
}
