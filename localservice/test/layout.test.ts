import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

// The service's layers, lowest first: templates, storage, shared basics, the
// scheduler, the rules, then the HTTP face and the development controls.

const SRC = join(dirname(fileURLToPath(import.meta.url)), "..", "src");

const files = (readdirSync(SRC, { recursive: true }) as string[])
  .filter((name) => name.endsWith(".ts"))
  .map((name) => name.split("\\").join("/"));

const source = (file: string) => readFileSync(join(SRC, file), "utf8");

/** Files under src/ that `file` imports, as paths relative to src/. */
function importsOf(file: string): string[] {
  return [...source(file).matchAll(/from "(\.{1,2}\/[^"]+)"/g)].map((m) =>
    relative(SRC, join(SRC, dirname(file), m[1]!.replace(/\.js$/, ".ts")))
      .split("\\")
      .join("/"),
  );
}

const layerOf = (file: string): string =>
  file.includes("/") ? file.slice(0, file.indexOf("/") + 1) : file;

const BASICS = ["clock.ts", "context.ts", "errors.ts", "money.ts", "validate.ts"];
const BELOW_OPS = ["content/", "store/", ...BASICS, "work.ts"];

describe("the service's layers", () => {
  it.each([
    { layer: "content/", mayImport: ["content/"] },
    { layer: "store/", mayImport: ["store/", "content/"] },
    ...BASICS.map((layer) => ({ layer, mayImport: [...BASICS, "store/"] })),
    { layer: "work.ts", mayImport: ["content/", "store/", ...BASICS] },
    { layer: "ops/", mayImport: ["ops/", ...BELOW_OPS] },
    { layer: "http/", mayImport: ["http/", "ops/", ...BELOW_OPS] },
    { layer: "dev/", mayImport: ["dev/", "http/", "ops/", ...BELOW_OPS] },
  ])("$layer imports only from below", ({ layer, mayImport }) => {
    const upward = files
      .filter((file) => layerOf(file) === layer)
      .flatMap((file) =>
        importsOf(file)
          .filter((target) => !mayImport.includes(layerOf(target)))
          .map((target) => `${file} → ${target}`),
      );
    expect(upward).toEqual([]);
  });

  it("prepares SQL in store/ only", () => {
    const outside = files.filter(
      (file) => !file.startsWith("store/") && /\.prepare\(/.test(source(file)),
    );
    expect(outside).toEqual([]);
  });
});
