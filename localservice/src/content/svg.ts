import { hash, Random } from "./random.js";

const escapeXml = (text: string): string =>
  text.replace(/[<>&"']/g, (c) => `&#${c.charCodeAt(0)};`);

/** Splits text into lines of at most `width` characters (code points), at most `max` lines. */
function wrap(text: string, width: number, max: number): string[] {
  const chars = [...text.replace(/\s+/g, " ").trim()];
  const lines: string[] = [];
  for (let i = 0; i < chars.length && lines.length < max; i += width) {
    lines.push(chars.slice(i, i + width).join(""));
  }
  if (chars.length > width * max && lines.length) {
    lines[lines.length - 1] = `${[...lines[lines.length - 1]!].slice(0, width - 1).join("")}…`;
  }
  return lines;
}

interface Palette {
  top: string;
  bottom: string;
  accent: string;
  random: Random;
}

/** Colours from the item's own key, so every image looks different. */
function palette(key: string): Palette {
  const seed = hash(key);
  const hue = seed % 360;
  const random = new Random(seed);
  return {
    top: `hsl(${hue}, 55%, 32%)`,
    bottom: `hsl(${(hue + 40 + random.int(0, 80)) % 360}, 60%, 12%)`,
    accent: `hsl(${(hue + 180) % 360}, 80%, 70%)`,
    random,
  };
}

const FONT = "'Noto Sans CJK SC','Noto Sans SC','PingFang SC','Microsoft YaHei',sans-serif";

function frame(width: number, height: number, colours: Palette, body: string): string {
  const circles = Array.from({ length: 6 }, () => {
    const r = colours.random.int(Math.round(width / 14), Math.round(width / 4));
    return `<circle cx="${colours.random.int(0, width)}" cy="${colours.random.int(0, height)}" r="${r}" fill="${colours.accent}" opacity="${(colours.random.int(4, 14) / 100).toFixed(2)}"/>`;
  }).join("");
  // Clipped to its own box: a frame larger than the picture shows nothing outside it.
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">
<defs><linearGradient id="bg" x1="0" y1="0" x2="0.4" y2="1"><stop offset="0" stop-color="${colours.top}"/><stop offset="1" stop-color="${colours.bottom}"/></linearGradient>
<clipPath id="box"><rect width="${width}" height="${height}"/></clipPath></defs>
<g clip-path="url(#box)"><rect width="${width}" height="${height}" fill="url(#bg)"/>${circles}
<g font-family="${FONT}" fill="#fff">${body}</g></g>
</svg>
`;
}

function textLines(lines: string[], x: number, y: number, size: number, extra = ""): string {
  return lines
    .map(
      (line, i) =>
        `<text x="${x}" y="${y + i * size * 1.3}" font-size="${size}" ${extra}>${escapeXml(line)}</text>`,
    )
    .join("");
}

/** A 3:4 drama cover with its title and genres. */
export function coverSvg(key: string, title: string, genres: string[]): string {
  const colours = palette(`cover ${key}`);
  const titleLines = wrap(title, 7, 3);
  const body = [
    `<path d="M0 620 Q150 540 300 600 T600 570 V800 H0 Z" fill="#000" opacity="0.35"/>`,
    textLines(
      titleLines,
      300,
      300 - titleLines.length * 30,
      64,
      `text-anchor="middle" font-weight="700"`,
    ),
    textLines(
      [genres.slice(0, 3).join(" · ")],
      300,
      470,
      26,
      `text-anchor="middle" fill-opacity="0.8"`,
    ),
    `<text x="300" y="740" font-size="20" text-anchor="middle" fill-opacity="0.6">织影工坊 · 短剧</text>`,
  ].join("");
  return frame(600, 800, colours, body);
}

/** A 16:9 first frame with the shot number, scene and line. */
export function shotSvg(key: string, shotNo: number, scene: string, dialogue: string): string {
  const colours = palette(`shot ${key}`);
  const horizon = colours.random.int(430, 560);
  const body = [
    `<path d="M0 ${horizon} L${colours.random.int(200, 500)} ${horizon - 120} L${colours.random.int(600, 900)} ${horizon - 40} L1280 ${horizon - 160} V720 H0 Z" fill="#000" opacity="0.4"/>`,
    `<text x="60" y="100" font-size="44" font-weight="700">SHOT ${String(shotNo).padStart(2, "0")}</text>`,
    textLines(wrap(scene, 24, 1), 60, 160, 32, `fill-opacity="0.85"`),
    `<rect x="0" y="580" width="1280" height="140" fill="#000" opacity="0.45"/>`,
    textLines(wrap(dialogue, 30, 2), 640, 632, 34, `text-anchor="middle"`),
  ].join("");
  return frame(1280, 720, colours, body);
}

/** A 3:4 character portrait: a silhouette with the name and role. */
export function portraitSvg(key: string, name: string, role: string): string {
  const colours = palette(`portrait ${key}`);
  const body = [
    `<circle cx="300" cy="300" r="110" fill="#000" opacity="0.45"/>`,
    `<path d="M110 640 Q120 450 300 440 Q480 450 490 640 Z" fill="#000" opacity="0.45"/>`,
    textLines([name], 300, 712, 56, `text-anchor="middle" font-weight="700"`),
    textLines([role], 300, 760, 26, `text-anchor="middle" fill-opacity="0.8"`),
  ].join("");
  return frame(600, 800, colours, body);
}
