import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  descriptionKey,
  documentFonts,
  fontDescriptions,
  fontRulesOf,
  inSignIn,
  warmNow,
  warmWhenIdle,
  warmSheetsWhenIdle,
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

const key = descriptionKey;
/** A description by what it names; the rest taken from the page. */
const d = (named: Partial<FontDescription>) =>
  key({ family: "", weight: "", style: "", size: "", numeric: "", ...named });

describe("the font descriptions of style sheets", () => {
  it.each([
    {
      what: "each rule's own, what it leaves out taken from the page",
      css: ".code { font-family: var(--mono); font-size: 10px } .title { font-weight: 650 }",
      applies: undefined,
      has: [d({}), d({ family: "var(--mono)", size: "10px" }), d({ weight: "650" })],
      lacks: [d({ family: "var(--mono)", weight: "650" }), d({ family: "var(--mono)" })],
    },
    {
      what: "weight words read as numbers, inherited values name nothing",
      css: "b { font-weight: bold } button { font: inherit } .x { font-family: inherit }",
      applies: undefined,
      has: [d({ weight: "700" }), d({})],
      lacks: [d({ family: "inherit" }), d({ weight: "bold" })],
    },
    {
      what: "size and figures count, rules inside a media query too",
      css: `.n { font-variant-numeric: tabular-nums; font-size: 11.5px }
            @media (max-width: 900px) { .note { font-style: italic; font-weight: 500 } }`,
      applies: undefined,
      has: [d({ numeric: "tabular-nums", size: "11.5px" }), d({ style: "italic", weight: "500" })],
      lacks: [d({ size: "11.5px" })],
    },
    {
      what: "what a rule leaves out is taken from its ancestors' rules, nearest first",
      css: `.top { font-size: 11.5px; font-weight: 500 } .top .cost { font-weight: 700 }
            .top .cost > b, .other b { font-variant-numeric: tabular-nums }`,
      applies: undefined,
      has: [
        d({ size: "11.5px", weight: "700", numeric: "tabular-nums" }),
        d({ numeric: "tabular-nums" }),
        d({ size: "11.5px", weight: "700" }),
      ],
      lacks: [d({ size: "11.5px", weight: "500", numeric: "tabular-nums" })],
    },
    {
      what: "only the rules of the screen asked for",
      css: ".lg-btn { font-weight: 600 } .wb-root .ep { font-weight: 650; font-style: italic }",
      applies: inSignIn,
      has: [d({ weight: "600" }), d({})],
      lacks: [d({ weight: "650", style: "italic" })],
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

type Written = { selector: string } & Partial<FontDescription>;
const PROPERTIES: Record<string, keyof FontDescription> = {
  "font-family": "family",
  "font-weight": "weight",
  "font-style": "style",
  "font-size": "size",
  "font-variant-numeric": "numeric",
};

/** The innermost blocks of a style sheet's text with their selectors and font properties. */
function writtenRules(css: string): Written[] {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, "");
  const rules: Written[] = [];
  for (const [, selector, body] of text.matchAll(/([^{};]+)\{([^{}]*)\}/g)) {
    const rule: Written = { selector: selector.trim() };
    for (const declaration of body.split(";")) {
      const [name, ...value] = declaration.split(":");
      const field = PROPERTIES[name.trim()];
      if (field) rule[field] = value.join(":").trim();
    }
    rules.push(rule);
  }
  return rules;
}

const named = (value: string | undefined) =>
  value === undefined || value === "inherit" ? "" : value;
const plain = (family: string) => family.replace(/["'\s]/g, "");

describe("the fonts the page warms from its own style sheets", () => {
  const cases = [
    { screen: "the workspace", applies: undefined, picks: (_: string) => true },
    { screen: "the sign-in screen", applies: inSignIn, picks: inSignIn },
  ];
  // A rule's description is warmed when some warmed one agrees with all it names; what it
  // leaves out comes from wherever the rule's elements sit.
  it.each(cases)("hold every description written for $screen", ({ applies, picks }) => {
    for (const css of SHEETS) sheet(css);
    const warmed = documentFonts(document, applies).map((w) => ({ ...w, family: plain(w.family) }));
    const written = SHEETS.flatMap(writtenRules).filter((rule) => picks(rule.selector));
    expect(written.length).toBeGreaterThan(0);
    for (const rule of written) {
      const weight = named(rule.weight);
      const wanted: FontDescription = {
        family: plain(named(rule.family)),
        weight: ({ normal: "400", bold: "700" } as Record<string, string>)[weight] ?? weight,
        style: named(rule.style),
        // The style sheet object writes a bare zero with its unit.
        size: named(rule.size).replace(/^0$/, "0px"),
        numeric: named(rule.numeric),
      };
      const fields = (Object.keys(wanted) as (keyof FontDescription)[]).filter((f) => wanted[f]);
      const agrees = (w: FontDescription) => fields.every((f) => w[f] === wanted[f]);
      expect(warmed.some(agrees), `${rule.selector}: ${key(wanted)}`).toBe(true);
    }
  });
});

describe("warming", () => {
  const descriptions: FontDescription[] = [
    { family: "", weight: "", style: "", size: "", numeric: "" },
    { family: "monospace", weight: "650", style: "italic", size: "10px", numeric: "" },
    { family: "serif", weight: "700", style: "", size: "", numeric: "tabular-nums" },
  ];

  /** What the layout call saw: each span's font, and whether it was in the page, unseen. */
  function recorder() {
    const seen: { fonts: string[]; inPage: boolean; hidden: boolean }[] = [];
    const layOut = (box: HTMLElement) =>
      seen.push({
        fonts: Array.from(box.children, (span) => {
          const s = (span as HTMLElement).style;
          return key({
            family: s.fontFamily,
            weight: s.fontWeight,
            style: s.fontStyle,
            size: s.fontSize,
            numeric: s.getPropertyValue("font-variant-numeric"),
          });
        }),
        inPage: box.isConnected,
        hidden: box.style.visibility === "hidden" && box.getAttribute("aria-hidden") === "true",
      });
    return { seen, layOut };
  }

  /** Idle tasks the test runs itself, in order. */
  function byHand() {
    const tasks: (() => void)[] = [];
    const schedule: Schedule = (task) => {
      tasks.push(task);
      return () => {
        const at = tasks.indexOf(task);
        if (at >= 0) tasks.splice(at, 1);
      };
    };
    return { tasks, schedule };
  }

  it("lays out one description per idle task, unseen, and leaves nothing behind", () => {
    const { tasks, schedule } = byHand();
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
    const { tasks, schedule } = byHand();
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

  it("reads the page's sheets and warms them only in idle time, until stopped", async () => {
    vi.useFakeTimers();
    try {
      sheet(".title { font-weight: 650; font-size: 15px }");
      const added: string[] = [];
      const observer = new MutationObserver((records) => {
        for (const record of records) {
          for (const node of record.addedNodes) {
            for (const span of (node as HTMLElement).children) {
              added.push((span as HTMLElement).style.cssText);
            }
          }
        }
      });
      observer.observe(document.body, { childList: true });
      const stopAtOnce = warmSheetsWhenIdle(window);
      stopAtOnce();
      vi.runAllTimers();
      await Promise.resolve();
      expect(added).toEqual([]);

      warmSheetsWhenIdle(window);
      await Promise.resolve();
      expect(added).toEqual([]);
      vi.runAllTimers();
      await Promise.resolve();
      observer.disconnect();
      expect(added).toContain("font-weight: 650; font-size: 15px;");
      expect(document.body.children).toHaveLength(0);

      // Once warm, the page stays warm: showing the screen again lays nothing out.
      added.length = 0;
      observer.observe(document.body, { childList: true });
      warmSheetsWhenIdle(window);
      vi.runAllTimers();
      await Promise.resolve();
      observer.disconnect();
      expect(added).toEqual([]);
    } finally {
      vi.useRealTimers();
    }
  });
});
