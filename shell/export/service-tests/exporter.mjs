// Runs plotloom-export and the PDF readers of poppler-utils.
import { spawn, spawnSync } from "node:child_process";
import { deflateSync } from "node:zlib";

export const exporterPath = process.env.EXPORTER;
if (!exporterPath) throw new Error("EXPORTER must name the plotloom-export to test");

/**
 * Runs the exporter with the session of `home`; answers its status and both outputs. Runs
 * asynchronously, so servers in this process keep answering meanwhile. Standard input is
 * `input` when given, else nothing (closed).
 */
export function runExporter(home, args, cwd, input) {
  const child = spawn(exporterPath, args, {
    cwd,
    env: { ...process.env, XDG_DATA_HOME: home, HOME: home },
    stdio: [input === undefined ? "ignore" : "pipe", "pipe", "pipe"],
  });
  if (input !== undefined) child.stdin.end(input);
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

/** Every word pdftotext finds on `page`, with its box in points. */
export function pdfWords(file, page = 1) {
  const html = tool("pdftotext", ["-bbox", "-f", String(page), "-l", String(page), file, "-"]);
  const words = [];
  const pattern =
    /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g;
  for (const [, x0, y0, x1, y1, text] of html.matchAll(pattern))
    words.push({ text, box: [x0, y0, x1, y1].map(Number) });
  return words;
}

/** A page drawn in grey at `dpi` by Ghostscript or by poppler. */
export function pageGray(file, renderer, dpi = 150, page = 1) {
  const args =
    renderer === "ghostscript"
      ? [
          "gs",
          ["-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pgmraw", `-r${dpi}`].concat([
            "-dTextAlphaBits=4",
            "-dGraphicsAlphaBits=4",
            `-dFirstPage=${page}`,
            `-dLastPage=${page}`,
            "-sOutputFile=-",
            file,
          ]),
        ]
      : ["pdftoppm", ["-gray", "-r", String(dpi), "-f", String(page), "-l", String(page), file]];
  const run = spawnSync(args[0], args[1], { maxBuffer: 256 * 1024 * 1024 });
  if (run.status !== 0) throw new Error(`${args[0]}: ${run.stderr}`);
  // A binary PGM: P5, width, height, maximum, each maybe after comment lines, then the bytes.
  const fields = [];
  let at = 0;
  while (fields.length < 4) {
    if (run.stdout[at] === 0x23) at = run.stdout.indexOf(0x0a, at) + 1;
    else if (/\s/.test(String.fromCharCode(run.stdout[at]))) at++;
    else {
      const start = at;
      while (!/\s/.test(String.fromCharCode(run.stdout[at]))) at++;
      fields.push(run.stdout.toString("latin1", start, at));
    }
  }
  const [, width, height] = fields.map((f, i) => (i === 0 ? f : Number(f)));
  return { width, height, dpi, pixels: run.stdout.subarray(at + 1) };
}

/** How much ink (darkness summed) lies in a box given in points. */
export function inkIn(gray, [x0, y0, x1, y1]) {
  const px = (points) => Math.round((points * gray.dpi) / 72);
  let ink = 0;
  for (let y = px(y0); y < Math.min(px(y1), gray.height); y++)
    for (let x = px(x0); x < Math.min(px(x1), gray.width); x++)
      ink += 255 - gray.pixels[y * gray.width + x];
  return ink;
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

/** ffprobe's streams and format of a video file. */
export const probe = (file) =>
  JSON.parse(
    tool("ffprobe", ["-v", "error", "-show_streams", "-show_format", "-of", "json", file]),
  );

export const GRAY_WIDTH = 320;
export const GRAY_HEIGHT = 180;

/** Raw 320×180 grey of whatever ffmpeg reads from `input` (a file, or "-" with `stdin`). */
function gray(input, stdin, before = []) {
  const run = spawnSync(
    "ffmpeg",
    ["-v", "error", ...before, "-i", input, "-frames:v", "1"].concat([
      "-vf",
      `scale=${GRAY_WIDTH}:${GRAY_HEIGHT}`,
      "-pix_fmt",
      "gray",
      "-f",
      "rawvideo",
      "-",
    ]),
    { input: stdin, maxBuffer: 16 * 1024 * 1024 },
  );
  if (run.status !== 0) throw new Error(`ffmpeg: ${run.stderr}`);
  if (run.stdout.length !== GRAY_WIDTH * GRAY_HEIGHT)
    throw new Error(`ffmpeg gave ${run.stdout.length} bytes of ${input}`);
  return run.stdout;
}

/** The picture shown at `seconds`, scaled to 320×180, as one byte of grey per pixel. */
export const grayFrame = (file, seconds) => gray(file, undefined, ["-ss", String(seconds)]);

/** An SVG drawn by librsvg (as the exporter draws it), in the same grey as grayFrame. */
export function graySvg(svg) {
  const png = spawnSync("rsvg-convert", ["-f", "png"], { input: svg, maxBuffer: 64 << 20 });
  if (png.status !== 0) throw new Error(`rsvg-convert: ${png.stderr}`);
  return gray("-", png.stdout, ["-f", "png_pipe"]);
}

/** The mean grey difference of rows [fromRow, toRow). */
export function meanDifference(a, b, fromRow = 0, toRow = GRAY_HEIGHT) {
  let sum = 0;
  for (let i = fromRow * GRAY_WIDTH; i < toRow * GRAY_WIDTH; i++) sum += Math.abs(a[i] - b[i]);
  return sum / ((toRow - fromRow) * GRAY_WIDTH);
}

/** The share of pixels in rows [fromRow, toRow) whose grey differs by more than coding noise. */
export function changedShare(a, b, fromRow = 0, toRow = GRAY_HEIGHT) {
  let changed = 0;
  for (let i = fromRow * GRAY_WIDTH; i < toRow * GRAY_WIDTH; i++)
    if (Math.abs(a[i] - b[i]) > 16) changed++;
  return changed / ((toRow - fromRow) * GRAY_WIDTH);
}

/** The cues of an .srt file: start and end in milliseconds, and the text. */
export function readSrt(text) {
  const ms = (t) => {
    const [, h, m, s, milli] = /^(\d+):(\d+):(\d+),(\d+)$/.exec(t);
    return ((Number(h) * 60 + Number(m)) * 60 + Number(s)) * 1000 + Number(milli);
  };
  return text
    .split("\n\n")
    .filter((block) => block.trim() !== "")
    .map((block) => {
      const [number, times, ...lines] = block.split("\n");
      const [start, end] = times.split(" --> ");
      return { number: Number(number), start: ms(start), end: ms(end), text: lines.join("\n") };
    });
}

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

/** A `width` × `height` RGB PNG of one colour, [r, g, b]. */
export function solidPng(width, height, rgb) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const pixel = Buffer.from(rgb);
  const row = Buffer.concat([Buffer.from([0]), ...Array.from({ length: width }, () => pixel)]);
  const pixels = deflateSync(Buffer.concat(Array.from({ length: height }, () => row)));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", pixels),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}
