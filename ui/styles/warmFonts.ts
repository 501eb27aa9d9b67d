// Warming the fonts a screen is about to need. The engine resolves each new font
// description (family stack, weight, style, size, numeric variant) the first time text is
// laid out with it, trying every family of the stack in turn, each miss a font-configuration
// match of a few milliseconds; a screen's first style and layout pays them all at once.
// Laying out one invisible span per description beforehand, while the person looks at
// another screen, moves that cost out of the click. The descriptions are read from the style
// sheets themselves, so a rule added later is warmed without anyone keeping a list.

import { rulesOf } from "./sheets";

/** One font description as a style rule asks for it; "" where the rule takes the page's. */
export interface FontDescription {
  family: string;
  weight: string;
  style: string;
  size: string;
  numeric: string;
}

/** What one style rule says about fonts. */
export interface FontRule extends FontDescription {
  selector: string;
}

const FIELDS = {
  family: "font-family",
  weight: "font-weight",
  style: "font-style",
  size: "font-size",
  numeric: "font-variant-numeric",
} as const satisfies Record<keyof FontDescription, string>;
type Field = keyof typeof FIELDS;

const WEIGHT_WORDS: Record<string, string> = { normal: "400", bold: "700" };
// Values that take the parent's description rather than naming one.
const INHERITED = new Set(["", "inherit", "unset", "initial", "revert"]);

function ruleOf(selector: string, style: CSSStyleDeclaration): FontRule {
  const read = (field: Field) => style.getPropertyValue(FIELDS[field]).trim();
  return {
    selector,
    family: read("family"),
    weight: read("weight"),
    style: read("style"),
    size: read("size"),
    numeric: read("numeric"),
  };
}

/** The font side of every style rule in the sheets, those inside grouping rules included. */
export function fontRulesOf(sheets: Iterable<CSSStyleSheet>): FontRule[] {
  const rules: FontRule[] = [];
  const visit = (list: Iterable<CSSRule>) => {
    for (const rule of list) {
      if ("selectorText" in rule && "style" in rule) {
        rules.push(ruleOf(String(rule.selectorText), rule.style as CSSStyleDeclaration));
      }
      if ("cssRules" in rule) visit(Array.from(rule.cssRules as CSSRuleList));
    }
  };
  for (const sheet of sheets) visit(rulesOf(sheet));
  return rules;
}

/** A rule's description: what it names, "" for what it inherits, weights as numbers. */
export function descriptionOf(rule: FontRule): FontDescription {
  const named = (value: string) => (INHERITED.has(value) ? "" : value);
  const weight = named(rule.weight);
  return {
    family: named(rule.family),
    weight: WEIGHT_WORDS[weight] ?? weight,
    style: named(rule.style),
    size: named(rule.size),
    numeric: named(rule.numeric),
  };
}

export const descriptionKey = (d: FontDescription) =>
  [d.family, d.weight, d.style, d.size, d.numeric].join("|");

/** The selectors of a rule's list, one by one. */
const selectorsOf = (list: string) =>
  list
    .split(",")
    .map((selector) => selector.trim())
    .filter(Boolean);

/** Shorter and shorter descendant selectors: ".a .b > .c" gives ".a .b", then ".a". */
function ancestorsOf(selector: string): string[] {
  const parts = selector.split(/\s*[\s>+~]\s*/).filter(Boolean);
  return parts
    .map((_, end) => parts.slice(0, end).join(" "))
    .slice(1)
    .reverse();
}

/**
 * The page's own description and one for each rule that names a font property, each once.
 * What a rule does not name it takes from the rules written for its ancestors (".a b" from
 * ".a"), as the page's elements mostly nest the way the selectors do, and else from the page.
 */
export function fontDescriptions(
  rules: readonly FontRule[],
  applies: (selector: string) => boolean = () => true,
): FontDescription[] {
  const bySelector = new Map<string, FontDescription>();
  for (const rule of rules) {
    for (const selector of selectorsOf(rule.selector)) {
      const own = descriptionOf(rule);
      const earlier = bySelector.get(selector);
      bySelector.set(selector, earlier ? filled(own, earlier) : own);
    }
  }
  const found = new Map<string, FontDescription>();
  const page = descriptionOf({
    selector: "",
    family: "",
    weight: "",
    style: "",
    size: "",
    numeric: "",
  });
  found.set(descriptionKey(page), page);
  for (const rule of rules) {
    if (!applies(rule.selector)) continue;
    for (const selector of selectorsOf(rule.selector)) {
      let description = bySelector.get(selector)!;
      for (const ancestor of ancestorsOf(selector)) {
        const above = bySelector.get(ancestor);
        if (above) description = filled(description, above);
      }
      found.set(descriptionKey(description), description);
    }
  }
  return [...found.values()];
}

/** `own`, what it leaves unnamed taken from `from`. */
function filled(own: FontDescription, from: FontDescription): FontDescription {
  const out = { ...own };
  for (const field of Object.keys(FIELDS) as Field[]) out[field] ||= from[field];
  return out;
}

/** The sign-in screen's rules, one class family. */
export const inSignIn = (selector: string) => /\.lg\b/.test(selector);

// Latin, digits and Han, each of which may come from a different font of the stack.
const SAMPLE = "Aa 09 织影工坊";

/** Off the screen and out of the page's flow: laid out, never drawn, never in the way. */
function holder(document: Document): HTMLElement {
  const box = document.createElement("div");
  box.setAttribute("aria-hidden", "true");
  box.style.cssText =
    "position:fixed;left:-10000px;top:0;visibility:hidden;pointer-events:none;contain:layout paint;white-space:nowrap";
  return box;
}

function spanFor(document: Document, description: FontDescription): HTMLElement {
  const span = document.createElement("span");
  for (const field of Object.keys(FIELDS) as Field[]) {
    if (description[field]) span.style.setProperty(FIELDS[field], description[field]);
  }
  span.textContent = SAMPLE;
  return span;
}

/** Reading a width makes the engine lay the text out, which resolves its fonts. */
export type LayOut = (element: HTMLElement) => void;
const readWidth: LayOut = (element) => void element.offsetWidth;

/** Lays out the descriptions now, all in one go, and leaves nothing behind. */
export function warmNow(
  document: Document,
  descriptions: readonly FontDescription[],
  layOut: LayOut = readWidth,
): void {
  if (descriptions.length === 0) return;
  const box = holder(document);
  for (const description of descriptions) box.append(spanFor(document, description));
  document.body.append(box);
  layOut(box);
  box.remove();
}

/** Runs `task` when the page is idle; answers a way to call it off. */
export type Schedule = (task: () => void) => () => void;

export function idleSchedule(window: Window): Schedule {
  if (typeof window.requestIdleCallback === "function") {
    return (task) => {
      const handle = window.requestIdleCallback(task);
      return () => window.cancelIdleCallback(handle);
    };
  }
  // Without idle callbacks: a task of its own each time, so input in between goes first.
  return (task) => {
    const handle = window.setTimeout(task, 0);
    return () => window.clearTimeout(handle);
  };
}

/**
 * Lays out one description per idle task until all are warm; answers a stop, for when the
 * screen that started it goes away. A list to be worked out is worked out in the first task.
 */
export function warmWhenIdle(
  document: Document,
  descriptions: readonly FontDescription[] | (() => readonly FontDescription[]),
  schedule: Schedule,
  layOut: LayOut = readWidth,
  onDone: () => void = () => {},
): () => void {
  let list: readonly FontDescription[] | null =
    typeof descriptions === "function" ? null : descriptions;
  let next = 0;
  let cancel: (() => void) | null = null;
  const step = () => {
    cancel = null;
    list ??= (descriptions as () => readonly FontDescription[])();
    warmNow(document, list.slice(next, next + 1), layOut);
    next += 1;
    if (next < list.length) cancel = schedule(step);
    else onDone();
  };
  if (list === null || list.length > 0) cancel = schedule(step);
  else onDone();
  return () => cancel?.();
}

/** The descriptions of the rules `applies` picks out of the document's sheets. */
export function documentFonts(
  document: Document,
  applies?: (selector: string) => boolean,
): FontDescription[] {
  return fontDescriptions(fontRulesOf(Array.from(document.styleSheets)), applies);
}

// Documents whose whole style sheet is warm: fonts stay resolved for the page's life, so a
// screen shown again (the gallery after each drama) need not read the sheets and lay them out.
const warmDocuments = new WeakSet<Document>();

/** Warms the descriptions of the document's rules that `applies` picks; answers a stop. */
export function warmSheetsWhenIdle(
  window: Window,
  applies?: (selector: string) => boolean,
): () => void {
  const { document } = window;
  const whole = applies === undefined;
  if (whole && warmDocuments.has(document)) return () => {};
  return warmWhenIdle(
    document,
    () => documentFonts(document, applies),
    idleSchedule(window),
    readWidth,
    () => {
      if (whole) warmDocuments.add(document);
    },
  );
}
