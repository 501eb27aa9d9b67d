import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import {
  STACK_PROPERTIES,
  keepInstalledFamilies,
  stackEntries,
  withInstalledFamilies,
} from "./fontStacks";

const here = import.meta.dirname;
const theme = readFileSync(join(here, "theme.css"), "utf8");
const THEME_SANS = /--f:\s*([^;]+);/.exec(theme)![1].trim();

describe("a font stack without the families the machine lacks", () => {
  it.each([
    {
      what: "the theme's stack on Debian with fonts-noto-cjk",
      stack: THEME_SANS,
      installed: ["DejaVu Sans", "Noto Sans CJK SC", "Noto Sans CJK JP"],
      kept: '"Noto Sans CJK SC", sans-serif',
    },
    {
      what: "names compared as font configuration does, without case or spaces",
      stack: '"Segoe UI", Inter, "Noto Sans CJK SC", sans-serif',
      installed: ["segoe ui", "NotoSansCJKSC"],
      kept: '"Segoe UI", "Noto Sans CJK SC", sans-serif',
    },
    {
      what: "generic names stay even when nothing is installed by that name",
      stack: "-apple-system, system-ui, ui-monospace, Menlo, monospace",
      installed: ["DejaVu Sans Mono"],
      kept: "system-ui, monospace",
    },
    {
      what: "a quoted generic name is a family like any other",
      stack: '"serif", serif',
      installed: ["DejaVu Serif"],
      kept: "serif",
    },
    {
      what: "commas inside quotes belong to the name",
      stack: "'Odd, Name', \"Other\", sans-serif",
      installed: ["Odd, Name"],
      kept: "'Odd, Name', sans-serif",
    },
  ])("$what", ({ stack, installed, kept }) => {
    expect(withInstalledFamilies(stack, installed)).toBe(kept);
  });

  it("splits a stack at commas outside quotes", () => {
    expect(stackEntries(" \"A, B\" , C D,'E' ")).toEqual(['"A, B"', "C D", "'E'"]);
  });
});

describe("the page's stacks", () => {
  afterEach(() => {
    document.head.replaceChildren();
    document.documentElement.removeAttribute("style");
  });
  const load = (css: string) => {
    const style = document.createElement("style");
    style.textContent = css;
    document.head.append(style);
  };
  const rootValue = (property: string) => document.documentElement.style.getPropertyValue(property);

  it("keeps only installed families in every stack of the theme, before any layout", () => {
    load(theme);
    keepInstalledFamilies(document, ["Noto Sans CJK SC", "Noto Sans Mono CJK SC"]);
    expect(rootValue("--f")).toBe('"Noto Sans CJK SC", sans-serif');
    expect(rootValue("--mono")).toBe('"Noto Sans Mono CJK SC", monospace');
  });

  it("leaves the stacks as written without the shell's list", () => {
    load(theme);
    keepInstalledFamilies(document, []);
    for (const property of STACK_PROPERTIES) expect(rootValue(property)).toBe("");
  });

  // The stacks are pruned through their custom properties only, so every font the page names
  // must come from one of them.
  it("every font-family in the style sheets and components uses one of the stacks", () => {
    const allowed = new Set([...STACK_PROPERTIES.map((p) => `var(${p})`), "inherit"]);
    const sources = (dir: string): string[] =>
      readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
        const path = join(dir, entry.name);
        if (entry.isDirectory())
          return ["node_modules", "dist"].includes(entry.name) ? [] : sources(path);
        return /\.(css|tsx?)$/.test(entry.name) && !/\.test\./.test(entry.name) ? [path] : [];
      });
    const named: string[] = [];
    for (const file of sources(join(here, ".."))) {
      const text = readFileSync(file, "utf8");
      for (const [, value] of text.matchAll(/font-family:\s*([^;}]+)/g)) named.push(value.trim());
      for (const [, value] of text.matchAll(/fontFamily:\s*("[^"]*"|'[^']*')/g)) {
        named.push(value.slice(1, -1));
      }
      for (const [, value] of text.matchAll(/(?:^|[;{\s])font:\s*([^;}]+)/g))
        named.push(value.trim());
    }
    expect(named.length).toBeGreaterThan(10);
    expect(named.filter((value) => !allowed.has(value))).toEqual([]);
  });
});
