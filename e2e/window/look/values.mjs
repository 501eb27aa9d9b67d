// Reading computed styles and boxes in a page and comparing them with expected values. Works
// with any page that can run a script body (WebDriver's execute, Playwright's evaluate), so
// the same table can be read in the real window and in another engine.

// Shorthands of the tables, expanded into the longhand properties the engine reports.
const SIDES = ["top", "right", "bottom", "left"];
const CORNERS = ["top-left", "top-right", "bottom-right", "bottom-left"];

function boxSides(value) {
  const parts = String(value).split(/\s+/);
  const [t, r = t, b = t, l = r] = parts;
  return [t, r, b, l];
}

// Border widths are compared as the engine keeps them (snapped to device pixels).
function borderParts(value) {
  const [width, style, ...color] = String(value).split(/\s+/);
  return { width: borderWidth(parseFloat(width)), style, color: color.join(" ") };
}

// { border: "1px solid #262a32", radius: "8px", size: [30, 30], … } → flat list of checks:
// [{ prop, expected }] where prop is a CSS property or one of the box keys w, h, x, xr, y.
export function expandChecks(spec) {
  const checks = [];
  const add = (prop, expected) => checks.push({ prop, expected });
  for (const [key, value] of Object.entries(spec)) {
    if (key === "border") {
      const { width, style, color } = borderParts(value);
      for (const side of SIDES) {
        add(`border-${side}-width`, width);
        add(`border-${side}-style`, style);
        if (color) add(`border-${side}-color`, color);
      }
    } else if (/^border-(top|right|bottom|left)$/.test(key)) {
      const { width, style, color } = borderParts(value);
      add(`${key}-width`, width);
      add(`${key}-style`, style);
      if (color) add(`${key}-color`, color);
    } else if (key === "radius") {
      for (const corner of CORNERS) add(`border-${corner}-radius`, value);
    } else if (key === "padding" || key === "margin") {
      boxSides(value).forEach((v, i) => add(`${key}-${SIDES[i]}`, v));
    } else if (key === "size") {
      add("w", value[0]);
      add("h", value[1]);
    } else {
      add(key, value);
    }
  }
  return checks;
}

// Runs in the page: for each row, the values of its checks on each matching element (the
// first one unless `all`). Box keys: w, h (size), x (left edge), xr (distance of the right
// edge from the viewport's right), y (top edge).
export const READ_VALUES = `
  const rows = arguments[0];
  const box = (el, key) => {
    const r = el.getBoundingClientRect();
    return { w: r.width, h: r.height, x: r.left, xr: innerWidth - r.right, y: r.top }[key];
  };
  const rulesOf = (list) =>
    [...list].flatMap((r) => [...(r.selectorText ? [r] : []), ...rulesOf(r.cssRules || [])]);
  const specificity = (sel) => {
    const ids = (sel.match(/#[\\w-]+/g) || []).length;
    const classes = (sel.match(/\\.[\\w-]+|\\[[^\\]]*\\]|:(?!:)[\\w-]+/g) || []).length;
    const types = (sel.replace(/\\[[^\\]]*\\]|\\([^)]*\\)/g, "").match(/(^|[\\s>+~])[a-z][\\w-]*/gi) || []).length;
    return ids * 10000 + classes * 100 + types;
  };
  // Some engines answer getComputedStyle(input, "::placeholder") with the input's own style;
  // then the placeholder colour is the one of the winning ::placeholder rule of the sheets.
  const placeholderColor = (el) => {
    const own = getComputedStyle(el).color;
    const pseudo = getComputedStyle(el, "::placeholder").color;
    if (pseudo !== own) return pseudo;
    let best = null;
    rulesOf(document.styleSheets).forEach((rule, order) => {
      for (const part of rule.selectorText.split(",")) {
        const sel = part.trim();
        if (!sel.endsWith("::placeholder") || !rule.style.color) continue;
        const base = sel.slice(0, -"::placeholder".length) || "*";
        if (!el.matches(base)) continue;
        const rank = [specificity(base), order];
        if (!best || rank[0] > best.rank[0] || (rank[0] === best.rank[0] && rank[1] > best.rank[1])) {
          best = { rank, color: rule.style.color };
        }
      }
    });
    if (!best) return "(no placeholder rule)";
    const probe = document.createElement("span");
    probe.style.color = best.color;
    el.parentElement.append(probe);
    const color = getComputedStyle(probe).color;
    probe.remove();
    return color;
  };
  const read = (el, pseudo, p) => {
    if (["w", "h", "x", "xr", "y"].includes(p)) return box(el, p);
    if (pseudo === "::placeholder" && p === "color") return placeholderColor(el);
    return getComputedStyle(el, pseudo || null).getPropertyValue(p);
  };
  return {
    viewport: { w: innerWidth, h: innerHeight, dpr: devicePixelRatio },
    rows: rows.map(({ selector, pseudo, all, props }) => {
      const found = all ? [...document.querySelectorAll(selector)] : [document.querySelector(selector)];
      const elements = found.filter(Boolean);
      if (elements.length === 0) return null;
      return elements.map((el) => props.map((p) => read(el, pseudo, p)));
    }),
  };
`;

// Page script: true once no CSS transition is running, so values are the settled ones.
export const TRANSITIONS_DONE = `
  return document.getAnimations().every((a) => !(a instanceof CSSTransition) || a.playState !== "running");
`;

// A border width as the engine keeps it: snapped down to whole device pixels.
export const borderWidth = (px) => (v) => `${Math.max(1, Math.floor(px * v.dpr)) / v.dpr}px`;

const NAMED = { white: [255, 255, 255, 1], black: [0, 0, 0, 1], transparent: [0, 0, 0, 0] };

export function parseColor(text) {
  const s = String(text).trim().toLowerCase();
  if (NAMED[s]) return NAMED[s];
  let m = /^#([0-9a-f]{3,8})$/.exec(s);
  if (m) {
    let hex = m[1];
    if (hex.length <= 4) hex = [...hex].map((c) => c + c).join("");
    const n = (i) => parseInt(hex.slice(i, i + 2), 16);
    return [n(0), n(2), n(4), hex.length === 8 ? n(6) / 255 : 1];
  }
  m = /^rgba?\(([^)]*)\)$/.exec(s);
  if (m) {
    const parts = m[1]
      .split(/[\s,/]+/)
      .filter(Boolean)
      .map(Number);
    return [parts[0], parts[1], parts[2], parts.length > 3 ? parts[3] : 1];
  }
  return null;
}

function isColorSpec(value) {
  return (
    typeof value === "string" && (/^(#[0-9a-f]+|rgba?\([^)]*\))$/i.test(value) || value in NAMED)
  );
}

// Does an actual value meet the expected one? Colours by channel (alpha to 1 %), lengths to
// 0.05 px, box numbers to 0.6 px, everything else as text.
export function meets(actual, expected) {
  if (actual === undefined || actual === null) return false;
  if (typeof expected === "number") return Math.abs(Number(actual) - expected) <= 0.6;
  if (isColorSpec(expected)) {
    const a = parseColor(actual);
    const e = parseColor(expected);
    if (!a || !e) return false;
    if (e[3] === 0 && a[3] === 0) return true;
    return a.slice(0, 3).every((c, i) => Math.abs(c - e[i]) <= 1) && Math.abs(a[3] - e[3]) <= 0.01;
  }
  if (/^-?[\d.]+px$/.test(expected) && /^-?[\d.]+px$/.test(actual)) {
    return Math.abs(parseFloat(actual) - parseFloat(expected)) <= 0.05;
  }
  return String(actual).trim() === expected;
}

// Reads one screen's table through `run` (a function taking a script body and arguments)
// and answers the list of differences, each { selector, prop, expected, actual }.
export async function compareTable(run, table) {
  const rows = table.map(([selector, spec, options = {}]) => ({
    selector,
    pseudo: options.pseudo,
    all: options.all ?? false,
    checks: expandChecks(spec),
  }));
  const read = await run(
    READ_VALUES,
    rows.map(({ selector, pseudo, all, checks }) => ({
      selector,
      pseudo,
      all,
      props: checks.map((c) => c.prop),
    })),
  );
  const differences = [];
  rows.forEach((row, i) => {
    const label = row.pseudo ? `${row.selector}${row.pseudo}` : row.selector;
    const elements = read.rows[i];
    if (!elements) {
      differences.push({
        selector: label,
        prop: "(element)",
        expected: "present",
        actual: "missing",
      });
      return;
    }
    for (const values of elements) {
      row.checks.forEach(({ prop, expected }, j) => {
        const wanted = typeof expected === "function" ? expected(read.viewport) : expected;
        if (!meets(values[j], wanted)) {
          differences.push({ selector: label, prop, expected: wanted, actual: values[j] });
        }
      });
    }
  });
  return differences;
}

export function formatDifferences(differences) {
  return differences
    .map((d) => `  ${d.selector} ${d.prop}: expected ${d.expected}, got ${d.actual}`)
    .join("\n");
}
