// The UI's layers, read from the import lines of its files: a file imports
// only from its own layer or the ones below, the pure layers import no React,
// production code never imports the test helpers, and no import cycle exists.

import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const ROOT = import.meta.dirname;

/** Layers from the bottom up; the first matching prefix names a file's layer. */
const LAYERS: [prefix: string, rank: number][] = [
  ["core/", 0],
  ["text/", 0],
  ["styles/", 0],
  ["widgets/", 1],
  ["workspace/model/", 2],
  ["workspace/frame/", 4],
  ["workspace/", 3],
  ["gallery/", 3],
  ["app/", 5],
  ["main.tsx", 6],
  ["testing/", 7],
];
/** Layers written without React, so tests drive them directly. */
const REACT_FREE = ["core/", "workspace/model/"];

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === "node_modules" ? [] : sources(path);
    return /\.tsx?$/.test(entry.name) && !entry.name.endsWith(".d.ts") ? [path] : [];
  });
}

const files = sources(ROOT)
  .map((path) => relative(ROOT, path))
  .filter((file) => !file.startsWith("dist/"));
const isTest = (file: string) => /\.(test|bench)\.tsx?$/.test(file);
const production = files.filter((file) => !isTest(file) && file !== "vite.config.ts");

function rankOf(file: string): number {
  const layer = LAYERS.find(([prefix]) => file.startsWith(prefix));
  if (!layer) throw new Error(`${file} is in no layer`);
  return layer[1];
}

/** What a file imports: relative imports resolved to files, and bare package names. */
function importsOf(file: string): { local: string[]; packages: string[] } {
  const text = readFileSync(join(ROOT, file), "utf8");
  const specifiers = [
    ...text.matchAll(/^(?:import|export)[^"';]*?from\s+"([^"]+)"|^import\s+"([^"]+)"/gm),
  ].map((m) => m[1] ?? m[2]);
  const local: string[] = [];
  const packages: string[] = [];
  for (const specifier of specifiers) {
    if (!specifier.startsWith(".")) {
      packages.push(specifier);
      continue;
    }
    const base = relative(ROOT, resolve(ROOT, dirname(file), specifier));
    const target = [base, `${base}.ts`, `${base}.tsx`].find((name) => files.includes(name));
    local.push(target ?? base); // a style sheet keeps its own name
  }
  return { local, packages };
}

describe("the UI's layers", () => {
  it("every production file imports only from its own layer or below", () => {
    const upward = production.flatMap((file) =>
      importsOf(file)
        .local.filter((target) => rankOf(target) > rankOf(file))
        .map((target) => `${file} → ${target}`),
    );
    expect(upward).toEqual([]);
  });

  it("core and the workspace model import no React", () => {
    const react = production
      .filter((file) => REACT_FREE.some((prefix) => file.startsWith(prefix)))
      .filter((file) => importsOf(file).packages.some((name) => name.startsWith("react")));
    expect(react).toEqual([]);
  });

  it("no feature file, test or not, imports the frame (tests use testing/)", () => {
    const intoFrame = files
      .filter((file) => file.startsWith("workspace/") && !file.startsWith("workspace/frame/"))
      .flatMap((file) =>
        importsOf(file)
          .local.filter((target) => target.startsWith("workspace/frame/"))
          .map((target) => `${file} → ${target}`),
      );
    expect(intoFrame).toEqual([]);
  });

  it("has no import cycle", () => {
    const graph = new Map(production.map((file) => [file, importsOf(file).local]));
    const cycles: string[] = [];
    const state = new Map<string, "open" | "done">();
    const visit = (file: string, path: string[]) => {
      if (state.get(file) === "done") return;
      if (state.get(file) === "open") {
        cycles.push([...path.slice(path.indexOf(file)), file].join(" → "));
        return;
      }
      state.set(file, "open");
      for (const target of graph.get(file) ?? []) visit(target, [...path, file]);
      state.set(file, "done");
    };
    for (const file of production) visit(file, []);
    expect(cycles).toEqual([]);
  });
});
