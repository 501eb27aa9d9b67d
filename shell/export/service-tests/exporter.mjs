// Runs plotloom-export and the PDF readers of poppler-utils.
import { spawn, spawnSync } from "node:child_process";

export const exporterPath = process.env.EXPORTER;
if (!exporterPath) throw new Error("EXPORTER must name the plotloom-export to test");

/**
 * Runs the exporter with the session of `home`; answers its status and both outputs. Runs
 * asynchronously, so servers in this process keep answering meanwhile.
 */
export function runExporter(home, args, cwd) {
  const child = spawn(exporterPath, args, {
    cwd,
    env: { ...process.env, XDG_DATA_HOME: home, HOME: home },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const stdout = [];
  const stderr = [];
  child.stdout.on("data", (chunk) => stdout.push(chunk));
  child.stderr.on("data", (chunk) => stderr.push(chunk));
  return new Promise((resolve, reject) => {
    child.on("error", reject);
    child.on("close", (status) =>
      resolve({
        status,
        stdout: Buffer.concat(stdout),
        stderr: Buffer.concat(stderr).toString("utf8"),
      }),
    );
  });
}

function tool(name, args) {
  const run = spawnSync(name, args, { maxBuffer: 256 * 1024 * 1024, encoding: "utf8" });
  if (run.status !== 0) throw new Error(`${name} ${args.join(" ")}: ${run.stderr}`);
  return run.stdout;
}

/** The text of the PDF (or of one page), in reading order. */
export const pdfText = (file, page) =>
  tool("pdftotext", page ? ["-f", String(page), "-l", String(page), file, "-"] : [file, "-"]);

export const pdfPages = (file) => Number(/Pages:\s+(\d+)/.exec(tool("pdfinfo", [file]))[1]);

/** Every font of the PDF with whether it is embedded: pdffonts' table after its header. */
export function pdfFonts(file) {
  const lines = tool("pdffonts", [file]).split("\n").slice(2).filter(Boolean);
  return lines.map((line) => {
    const columns = line.trim().split(/\s+/);
    // name, type words…, encoding, emb, sub, uni, object, id: emb is the fifth from the end.
    return { name: columns[0], embedded: columns.at(-5) === "yes" };
  });
}

export const pdfImageCount = (file) =>
  tool("pdfimages", ["-list", file])
    .split("\n")
    .slice(2)
    .filter((l) => /\bimage\b/.test(l)).length;

/** Text without any whitespace, so line wrapping cannot break a comparison. */
export const squeeze = (text) => text.replace(/\s+/gu, "");

/** Asserts that `pieces` occur in `text` in this order; answers the first one that does not. */
export function firstMissing(text, pieces) {
  const flat = squeeze(text);
  let at = 0;
  for (const piece of pieces) {
    const found = flat.indexOf(squeeze(piece), at);
    if (found < 0) return piece;
    at = found + squeeze(piece).length;
  }
  return null;
}
