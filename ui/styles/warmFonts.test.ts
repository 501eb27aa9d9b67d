import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import {
  documentFonts,
  fontDescriptions,
  fontRulesOf,
  inSignIn,
  warmNow,
  warmWhenIdle,
  type FontDescription,
  type Schedule,
} from "./warmFonts";

function sheet(css: string): CSSStyleSheet {
  const style = document.createElement("style");
  style.textContent = css;
  document.head.append(style);
  return style.sheet!;
}

afterEach(() => {
  document.head.replaceChildren();
  document.body.replaceChildren();
});

const key = (d: FontDescription) => `${d.family}|${d.weight}|${d.style}`;
const d = (family: string, weight: string, style = "normal") => key({ family, weight, style });

describe("the font descriptions of style sheets", () => {
  it.each([
    {
      what: "a family of one rule meets the weights of another",
      css: ".code { font-family: var(--mono) } .title { font-weight: 650 }",
      applies: undefined,
      has: [d("", "400"), d("", "650"), d("var(--mono)", "400"), d("var(--mono)", "650")],
      lacks: [],
    },
    {
      what: "weight words read as numbers, inherited values name nothing new",
      css: "b { font-weight: bold } button { font: inherit } .x { font-family: inherit }",
      applies: undefined,
      has: [d("", "700"), d("", "400")],
      lacks: [d("inherit", "400"), d("", "bold")],
    },
    {
      what: "rules inside a media query count",
      css: "@media (max-width: 900px) { .note { font-style: italic; font-weight: 500 } }",
      applies: undefined,
      has: [d("", "500", "italic"), d("", "400", "italic"), d("", "500")],
      lacks: [],
    },
    {
      what: "only the rules of the screen asked for",
      css: ".lg-btn { font-weight: 600 } .wb-root .ep { font-weight: 650; font-style: italic }",
      applies: inSignIn,
      has: [d("", "600"), d("", "400")],
      lacks: [d("", "650"), d("", "600", "italic")],
    },
  ])("$what", ({ css, applies, has, lacks }) => {
    const found = fontDescriptions(fontRulesOf([sheet(css)]), applies).map(key);
    for (const description of has) expect(found).toContain(description);
    for (const description of lacks) expect(found).not.toContain(description);
    expect(new Set(found).size).toBe(found.length);
  });
});

// The real sheets, read here by a plain text reader of their own: every family, weight and
// style a rule writes must be among what the page warms for that rule's screen.
const STYLES = import.meta.dirname;
const SHEETS = ["theme.css", "workspace.css"].map((name) =>
  readFileSync(join(STYLES, name), "utf8"),
);

interface Written {
  selector: string;
  family?: string;
  weight?: string;
  style?: string;
}

/** The innermost blocks of a style sheet's text with their selectors and font properties. */
function writtenRules(css: string): Written[] {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, "");
  const rules: Written[] = [];
  for (const [, selector, body] of text.matchAll(/([^{};]+)\{([^{}]*)\}/g)) {
    const rule: Written = { selector: selector.trim() };
    for (const declaration of body.split(";")) {
      const [name, ...value] = declaration.split(":");
      const property = name.trim();
      const v = value.join(":").trim();
      if (property === "font-family") rule.family = v;
      if (property === "font-weight") rule.weight = v;
      if (property === "font-style") rule.style = v;
    }
    rules.push(rule);
  }
  return rules;
}

const INHERITED = ["inherit", undefined];
const plain = (family: string) => family.replace(/["'\s]/g, "");

describe("the fonts the page warms from its own style sheets", () => {
  const cases = [
    { screen: "the workspace", applies: (_: string) => true, picks: () => true },
    { screen: "the sign-in screen", applies: inSignIn, picks: inSignIn },
  ];
  it.each(cases)("hold every description written for $screen", ({ applies, picks }) => {
    for (const css of SHEETS) sheet(css);
    const warmed = documentFonts(document, applies).map((w) => ({
      ...w,
      family: plain(w.family),
    }));
    const written = SHEETS.flatMap(writtenRules).filter((rule) => picks(rule.selector));
    expect(written.length).toBeGreaterThan(0);
    for (const rule of written) {
      const wanted = {
        family: INHERITED.includes(rule.family) ? "" : plain(rule.family!),
        weight: INHERITED.includes(rule.weight)
          ? "400"
          : ({ normal: "400", bold: "700" }[rule.weight!] ?? rule.weight),
        style: INHERITED.includes(rule.style) ? "normal" : rule.style,
      };
      expect(warmed, rule.selector).toContainEqual(wanted);
    }
  });
});

describe("warming", () => {
  const descriptions: FontDescription[] = [
    { family: "", weight: "400", style: "normal" },
    { family: "monospace", weight: "650", style: "italic" },
    { family: "serif", weight: "700", style: "normal" },
  ];

  /** What the layout call saw: each span's font, and whether it was in the page, unseen. */
  function recorder() {
    const seen: { fonts: string[]; inPage: boolean; hidden: boolean }[] = [];
    const layOut = (box: HTMLElement) =>
      seen.push({
        fonts: Array.from(box.children, (span) => {
          const s = (span as HTMLElement).style;
          return key({ family: s.fontFamily, weight: s.fontWeight, style: s.fontStyle });
        }),
        inPage: box.isConnected,
        hidden: box.style.visibility === "hidden" && box.getAttribute("aria-hidden") === "true",
      });
    return { seen, layOut };
  }

  it("lays out one description per idle task, unseen, and leaves nothing behind", () => {
    const tasks: (() => void)[] = [];
    const schedule: Schedule = (task) => {
      tasks.push(task);
      return () => tasks.splice(tasks.indexOf(task), 1);
    };
    const { seen, layOut } = recorder();
    warmWhenIdle(document, descriptions, schedule, layOut);
    expect(seen).toEqual([]);
    while (tasks.length > 0) {
      tasks.shift()!();
      expect(document.body.children).toHaveLength(0);
    }
    expect(seen).toEqual(
      descriptions.map((description) => ({
        fonts: [key(description)],
        inPage: true,
        hidden: true,
      })),
    );
  });

  it("stops when asked, between tasks", () => {
    const tasks: (() => void)[] = [];
    const schedule: Schedule = (task) => {
      tasks.push(task);
      return () => tasks.splice(tasks.indexOf(task), 1);
    };
    const { seen, layOut } = recorder();
    const stop = warmWhenIdle(document, descriptions, schedule, layOut);
    tasks.shift()!();
    stop();
    expect(tasks).toEqual([]);
    expect(seen.map((s) => s.fonts)).toEqual([[key(descriptions[0])]]);
  });

  it("warms a whole screen's descriptions in one layout when asked at once", () => {
    const { seen, layOut } = recorder();
    warmNow(document, descriptions, layOut);
    expect(seen).toEqual([{ fonts: descriptions.map(key), inPage: true, hidden: true }]);
    expect(document.body.children).toHaveLength(0);
  });
});
