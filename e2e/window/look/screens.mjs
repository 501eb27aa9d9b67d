// The screens of the look suite, in the order a new user meets them: how to reach each one
// from the previous, and the table of selector → values the theme fixes for it. The values are
// the final ones of the theme (colours as given there; lengths in CSS pixels; w/h/x/xr/y are
// measured boxes, see values.mjs). A property the theme leaves open is not listed.

// Page-side helpers prepended to every step script.
export const PAGE_HELPERS = `
  const $ = (s) => document.querySelector(s);
  const byText = (selector, text) =>
    [...document.querySelectorAll(selector)].find((e) => e.textContent.includes(text));
  const click = (el) => { if (!el) throw new Error("nothing to click"); el.click(); return true; };
  // Sets a controlled input's value the way typing does, so the UI's state follows.
  const type = (el, value) => {
    const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value").set.call(el, value);
    el.dispatchEvent(new Event("input", { bubbles: true }));
    return true;
  };
`;

const vh = (minus) => (v) => v.h - minus;
const middleWidth = (v) => v.w - 238 - 292;

const FLD_INPUT = {
  "background-color": "#12161e",
  border: "1px solid #262a32",
  radius: "8px",
  color: "#e6e8ec",
  padding: "10px 12px",
  "font-size": "13.5px",
  "outline-style": "none",
  h: 42.25,
};
const FLD_LABEL = {
  "font-size": "11.5px",
  color: "#8b919c",
  "margin-bottom": "7px",
  "font-weight": "500",
  "text-transform": "uppercase",
  "letter-spacing": "0.46px",
};
const MODAL = {
  "background-color": "#0e1117",
  border: "1px solid #222832",
  radius: "10px",
  padding: "26px",
  "box-shadow": "rgba(0, 0, 0, 0.5) 0px 24px 60px 0px",
};
const MODAL_BG = {
  position: "fixed",
  "background-color": "#06070ab3",
  "z-index": "100",
  w: (v) => v.w,
  h: (v) => v.h,
};
// The backdrop's blur is drawn on the page behind it (a backdrop filter would be redone over
// the whole window on every caret blink), so it is read there: every element beside the
// backdrop and its ancestors.
const BEHIND_MODAL = [
  ":has(.modal-bg) > :not(.modal-bg, :has(.modal-bg))",
  { filter: "blur(4px)" },
  { all: true },
];
const BTN_PRI = {
  "background-color": "#5865d8",
  color: "white",
  padding: "11px 16px",
  radius: "8px",
  "font-size": "13.5px",
  "font-weight": "600",
  "border-top-style": "none",
};
const BTN_GHOST = {
  "background-color": "#1a1d24",
  border: "1px solid #262a32",
  color: "#8b919c",
  padding: "10px 16px",
  radius: "8px",
  "font-size": "13px",
  "white-space": "nowrap",
};

const SIGN_IN_COMMON = [
  ["body", { "background-color": "#0c0d10", color: "#eceef2", "font-size": "13px" }],
  [".lg", { "background-color": "#0a0b0e", h: (v) => v.h }],
  [".lg-form", { "background-color": "#0d0f13", "border-left": "1px solid #1a1d24" }],
  [".lg-card", { w: 340 }],
  [".lg-logo", { "font-size": "15px", "font-weight": "700", color: "#cfd3dc" }],
  [".lg-mark", { size: [30, 30], radius: "8px", "background-color": "#ffffff0f" }],
  [
    ".lg-slogan",
    { "font-size": "46px", "font-weight": "800", color: "#f3f5f8", "margin-bottom": "20px" },
  ],
  [".lg-desc", { "font-size": "14.5px", color: "#9097a4", "margin-bottom": "40px" }],
  [
    ".lg-flow span",
    {
      "font-size": "12px",
      color: "#cfd3dc",
      "background-color": "#ffffff0d",
      border: "1px solid rgba(255,255,255,.08)",
      padding: "6px 13px",
      radius: "8px",
      "backdrop-filter": "blur(4px)",
    },
    { all: true },
  ],
  [".lg-flow i", { color: "#5d636e", "font-style": "normal", "font-size": "12px" }],
  [".lg-tabs", { "border-bottom": "1px solid #20242c", "margin-bottom": "28px" }],
  [
    ".lg-tabs button.on",
    {
      color: "#f3f5f8",
      "border-bottom": "2px solid #5865d8",
      "font-size": "14px",
      "font-weight": "600",
      padding: "0px 0px 12px",
      "background-color": "transparent",
    },
  ],
  [".lg-tabs button:not(.on)", { color: "#5d636e", "border-bottom-color": "transparent" }],
  [
    ".lg-fld label",
    { "font-size": "12px", color: "#8b919c", "margin-bottom": "8px", "font-weight": "500" },
    { all: true },
  ],
  [".lg-fld", { "margin-bottom": "16px" }],
  [
    ".lg-btn",
    {
      "background-color": "#5865d8",
      color: "white",
      "border-top-style": "none",
      padding: "13px",
      radius: "9px",
      "font-size": "14px",
      "font-weight": "600",
      "margin-top": "8px",
      w: 340,
    },
  ],
  [".lg-foot", { position: "absolute", "font-size": "11px", color: "#3a3f48" }],
];

const LG_INPUT = {
  "background-color": "#14161b",
  border: "1px solid #262a32",
  radius: "9px",
  color: "#e6e8ec",
  padding: "12px 14px",
  "font-size": "14px",
  "outline-style": "none",
};
const LG_INPUTS = [
  [".lg-fld input", LG_INPUT, { all: true }],
  [".lg-fld input", { color: "#444a54" }, { pseudo: "::placeholder", all: true }],
];

const TOP_BAR = [
  [
    ".top",
    {
      h: 40,
      "padding-left": "78px",
      "padding-right": "16px",
      "border-bottom": "1px solid #222733",
      "z-index": "40",
      position: "relative",
    },
  ],
  [".logo", { "font-weight": "700", "font-size": "13px" }],
  [".logo .m", { size: [24, 24], radius: "7px", "background-color": "#5b6cff" }],
  [".bal", { "font-size": "12.5px", color: "#969cab" }],
  [".bal b", { color: "#2fcf95" }],
  [".top .av", { size: [30, 30], radius: "50%", color: "white" }, { all: true }],
  [".top .av", { "background-color": "transparent", "font-size": "17px" }],
  [".body", { "background-color": "#080a0d", h: vh(40), "overflow-y": "auto" }],
];

const GALLERY = [
  ...TOP_BAR,
  [".projects-page", { padding: "24px 28px" }],
  [".page-h", { "font-size": "20px", "font-weight": "700", "margin-bottom": "5px" }],
  [".page-sub", { color: "#646b7a", "font-size": "13px", "margin-bottom": "18px" }],
  [
    ".dcard.new",
    {
      border: "1.5px dashed #2b333f",
      "background-color": "#0e1117",
      radius: "8px",
      "min-height": "226px",
      w: 158,
    },
  ],
  [
    ".plus",
    {
      size: [44, 44],
      radius: "50%",
      "background-color": "#1c1f26",
      border: "1px solid #2f333d",
      color: "#7d8bff",
      "font-size": "23px",
    },
  ],
  [".nt", { "font-size": "13.5px", "font-weight": "600" }],
  [".ns", { "font-size": "11.5px", color: "#646b7a" }],
];

const GALLERY_WITH_DRAMA = [
  ...GALLERY,
  [
    ".dcard:not(.new)",
    { "background-color": "#0e1117", border: "1px solid #222832", radius: "8px", w: 158 },
  ],
  [".dcard:not(.new) .cover", { w: 156, h: (156 * 4) / 3 }],
  [
    ".di h3",
    {
      "font-size": "13.5px",
      "font-weight": "650",
      "white-space": "nowrap",
      "text-overflow": "ellipsis",
    },
  ],
  [
    ".tag",
    {
      "font-size": "10px",
      color: "#646b7a",
      "background-color": "#171c25",
      padding: "2px 7px",
      radius: "5px",
    },
  ],
  [".mt", { "font-size": "11px", color: "#454b58" }],
];

const DIALOG_COMMON = [
  [".modal-bg", MODAL_BG],
  BEHIND_MODAL,
  [".modal", MODAL],
  [".modal h2", { "font-size": "17px", "margin-bottom": "18px" }],
  [".modal .btn-ghost", BTN_GHOST],
];

const NEW_DRAMA = [
  ...DIALOG_COMMON,
  [".modal", { w: 520 }],
  [".fld", { "margin-bottom": "15px" }],
  [".fld label", FLD_LABEL, { all: true }],
  [
    ".fld > input",
    {
      "background-color": "#16181d",
      border: "1px solid #2f333d",
      radius: "9px",
      color: "#eceef2",
      padding: "11px 13px",
      "font-size": "14px",
      "outline-style": "none",
    },
    { all: true },
  ],
  [".fld input", { color: "#444a54" }, { pseudo: "::placeholder", all: true }],
  [
    ".modal .ta",
    {
      "background-color": "#16181d",
      border: "1px solid #2f333d",
      radius: "9px",
      color: "#eceef2",
      padding: "11px 13px",
      "font-size": "14px",
      "min-height": "70px",
      resize: "vertical",
      "outline-style": "none",
    },
  ],
  [".unit-input input", { "padding-right": "54px" }, { all: true }],
  [
    ".unit-input span",
    {
      h: 24,
      "min-width": "32px",
      padding: "0px 8px",
      radius: "6px",
      "background-color": "#1c222d",
      border: "1px solid #262a32",
      color: "#8b919c",
      "font-size": "11.5px",
      "pointer-events": "none",
      right: "8px",
    },
    { all: true },
  ],
  [".frow", { display: "flex", "column-gap": "10px" }],
  [".modal-foot", { display: "flex", "column-gap": "10px", "margin-top": "18px" }],
  [".modal .btn-pri", BTN_PRI],
];

const SETTINGS = [
  ...DIALOG_COMMON,
  [".modal", { w: 560, "max-height": (v) => `${(v.h * 86) / 100}px`, "overflow-y": "auto" }],
  [".fld", { "margin-bottom": "15px" }],
  [".fld label", FLD_LABEL, { all: true }],
  [".fld input:not([disabled])", FLD_INPUT, { all: true }],
  [".fld input[disabled]", { ...FLD_INPUT, opacity: "0.6" }, { all: true }],
  [".fld input[placeholder]", { color: "#444a54" }, { pseudo: "::placeholder" }],
  [".fld select", { ...FLD_INPUT, appearance: "none" }, { all: true }],
  [".frow", { display: "flex", "column-gap": "10px" }],
  [".modal .btn-pri", BTN_PRI],
];

const WORKSPACE_FRAME = [
  [".wb-root", { "background-color": "#080a0d", h: (v) => v.h, "overflow-x": "hidden" }],
  [
    ".wb-root .top",
    {
      h: 38,
      "padding-left": "82px",
      "padding-right": "14px",
      "background-color": "#0b0d11",
      "border-bottom": "1px solid #191c22",
      "box-shadow": "rgba(255, 255, 255, 0.02) 0px -1px 0px 0px inset",
    },
  ],
  [".brand", { "font-weight": "700", "font-size": "12.5px", color: "#eceef2" }],
  [".brand .m", { size: [22, 22], radius: "6px", "background-color": "#5b6cff" }],
  [
    ".crumb",
    {
      h: 22,
      "padding-left": "10px",
      "border-left": "1px solid #222832",
      color: "#5f6878",
      "font-size": "11.5px",
    },
  ],
  [".crumb b", { color: "#969cab", "font-weight": "600" }],
  [
    ".kbar",
    {
      h: 26,
      padding: "0px 8px",
      radius: "7px",
      "background-color": "#13161c",
      border: "1px solid #1d2027",
      color: "#454b58",
      "font-size": "12px",
      "min-width": "168px",
    },
  ],
  [
    ".kbd",
    {
      "font-size": "10px",
      "background-color": "#23272f",
      border: "1px solid #2f333d",
      radius: "4px",
      padding: "1px 5px",
      color: "#969cab",
    },
  ],
  [".cost", { h: 28, "font-size": "11.5px", color: "#646b7a", "white-space": "nowrap" }],
  [".cost b", { color: "#9aa0ac", "font-weight": "600" }],
  [
    ".wb-root .top .b.pri",
    {
      h: 28,
      padding: "0px 13px",
      radius: "8px",
      "background-color": "#2a3050",
      color: "#aab2d8",
      border: "1px solid #353c5e",
      "font-size": "12px",
      "font-weight": "600",
    },
  ],
  [".shell", { h: vh(38), "background-color": "#080a0d" }],
  [".nav", { w: 238, x: 0, "background-color": "#0c0e13", "border-right": "1px solid #191c22" }],
  [".work", { w: middleWidth, x: 238, "background-color": "#111419" }],
  [".insp", { w: 292, xr: 0, "background-color": "#0c0e13", "border-left": "1px solid #191c22" }],
  [
    ".wh",
    {
      h: 38,
      "background-color": "#111419",
      "border-bottom": "1px solid #1d2027",
      padding: "0px 10px",
    },
  ],
  [".tab", { h: 30, padding: "0px 10px", radius: "5px", "font-size": "12px" }, { all: true }],
  [".tab:not(.on)", { color: "#5f6878", "font-weight": "500" }, { all: true }],
  [
    ".tab.on",
    {
      color: "#eef0f3",
      "font-weight": "600",
      "background-color": "transparent",
      "box-shadow": "rgb(101, 112, 200) 0px -1.5px 0px 0px inset",
    },
  ],
  [".tab:not(.on) .ic", { size: [15, 15], opacity: "0.78" }, { all: true }],
  [".tab.on .ic", { opacity: "1" }],
  [
    ".wbody",
    { padding: "16px 34px 56px", "background-color": "#111419", "scroll-behavior": "smooth" },
  ],
  [".tree", { padding: "10px 8px 16px" }],
  [".tree-drama", { "border-bottom": "1px solid #23262e", "margin-bottom": "8px" }],
  [".td-name", { "font-size": "13px", "font-weight": "650" }],
  [
    ".td-badge",
    {
      "font-size": "10px",
      color: "#646b7a",
      "background-color": "#1c1f26",
      padding: "2px 7px",
      radius: "10px",
    },
  ],
  [".ep-row", { padding: "8px", radius: "8px" }, { all: true }],
  [".ep-row.open", { "background-color": "#14171d" }],
  [
    ".ep-no",
    {
      "font-size": "10px",
      color: "#9aa0ac",
      "background-color": "#1a1e26",
      padding: "2px 6px",
      radius: "5px",
    },
    { all: true },
  ],
  [".ep-title", { "font-size": "12.5px" }, { all: true }],
  [
    ".ep-add",
    {
      border: "1px dashed #2f333d",
      color: "#646b7a",
      radius: "8px",
      padding: "9px 10px",
      "margin-top": "8px",
      "font-size": "12px",
    },
  ],
  [
    ".dock",
    {
      position: "fixed",
      x: 238,
      xr: 292,
      "background-color": "#0e1117",
      "border-top": "1px solid #222832",
      "z-index": "30",
      "box-shadow": "none",
    },
  ],
  [".dh", { h: 28, padding: "0px 12px" }],
  [".tt", { "font-weight": "600", "font-size": "11.5px" }],
  [".su", { "font-size": "11.5px", color: "#646b7a" }],
  [".cv", { color: "#454b58", "font-size": "10px" }],
  [".ih", { padding: "16px 16px 14px", "border-bottom": "1px solid #15181e" }],
  [".ih h3", { "font-size": "13.5px", "font-weight": "650" }],
  [".ih .sub", { "font-size": "11px", color: "#5f6878" }],
  [".ibody", { padding: "14px 16px", "overflow-y": "auto" }],
];

const INSPECTOR_FIELDS = [
  [
    ".insp .fld label",
    {
      "font-size": "10.5px",
      color: "#5a616d",
      "text-transform": "uppercase",
      "letter-spacing": "0.63px",
      "margin-bottom": "9px",
      "font-weight": "600",
    },
    { all: true },
  ],
];

const WORLD = [
  ...WORKSPACE_FRAME,
  ...INSPECTOR_FIELDS,
  [".ins-text", { "font-size": "12.5px", color: "#9aa0ac" }],
  [".swrap", { "max-width": "680px" }],
  [".drama-head", { "border-bottom": "1px solid #1d2027", "padding-bottom": "14px" }],
  [".dh-title", { "font-size": "26px", "font-weight": "750", "margin-bottom": "8px" }],
  [".dh-logline", { "font-size": "14px", color: "#a6adba" }],
  [".bible-doc", { "max-width": "680px" }],
  [
    ".bd-h1",
    {
      "font-size": "18px",
      "font-weight": "700",
      color: "#eef0f3",
      "border-bottom": "1px solid #1d2027",
      "margin-top": "6px",
    },
  ],
  [".bd-p", { "font-size": "13.5px", color: "#c6ccd6", "line-height": "27.675px" }, { all: true }],
];

const SCRIPT = [
  ...WORKSPACE_FRAME,
  [
    ".script-bar",
    {
      position: "sticky",
      top: "-16px",
      "background-color": "#111419",
      "border-bottom": "1px solid #1d2027",
      padding: "12px 0px",
      "z-index": "6",
    },
  ],
  [".sb-title", { "font-size": "14px", "font-weight": "650", color: "#e2e5ea" }],
  [".sb-sub", { "font-size": "11px", color: "#646b78" }],
  [".tbtn", { h: 28, padding: "0px 12px", radius: "6px", "font-size": "12px" }, { all: true }],
  [
    ".tbtn:not(.go)",
    { color: "#9aa0ac", "background-color": "transparent", border: "1px solid #242832" },
    { all: true },
  ],
  [".tbtn.go", { "background-color": "#20253c", "border-top-color": "#353c5e", color: "#aab2d8" }],
  [".script-doc", { "max-width": "680px", "padding-top": "4px" }],
  [".sl-tag", { size: [20, 17], "font-size": "9.5px" }, { all: true }],
  [".sl.scene .sl-txt", { "font-size": "14px", "font-weight": "650", color: "#cdd2dc" }],
];

const SCRIPT_EDITOR = [
  [
    ".script-editor",
    {
      "background-color": "#0f1217",
      border: "1px solid #1a1d24",
      radius: "11px",
      padding: "24px 28px",
      color: "#eceef2",
      "font-size": "13.5px",
      "line-height": "27px",
      "max-width": "680px",
      "outline-style": "none",
    },
  ],
];

const BOARD = [
  ...WORKSPACE_FRAME,
  [
    ".wh .b.pri",
    {
      padding: "5px 11px",
      radius: "6px",
      "background-color": "#3a4170",
      color: "#c4cbed",
      border: "1px solid #454d80",
      "font-size": "12px",
      "font-weight": "600",
    },
  ],
  [
    ".card",
    { "background-color": "#0e1117", "border-top-width": "1px", radius: "6px" },
    { all: true },
  ],
  [".card:not(.sel)", { border: "1px solid #222832" }, { all: true }],
  [".thumb", { "background-color": "#15171c" }, { all: true }],
  [".cmeta", { padding: "8px 9px" }],
  [".cmeta .dlg", { "font-size": "11.5px", color: "#eceef2", "min-height": "32px" }],
];

const SHOT_INSPECTOR = [
  ...BOARD,
  [".card.sel", { "border-top-color": "#363c5a" }],
  [".shot-row.on", { "background-color": "#6570c81f" }],
  [
    ".insp-preview.shot-preview",
    { radius: "8px", "background-color": "#0d1015", border: "1px solid #181b21" },
  ],
  [
    ".fold textarea",
    {
      "background-color": "#0e1116",
      border: "1px solid #181b21",
      radius: "8px",
      color: "#eceef2",
      padding: "11px 13px",
      "outline-style": "none",
    },
    { all: true },
  ],
  // The prompt's textarea sets its own monospaced 11px inline.
  [".fold textarea", { "font-size": "12px" }],
  [
    ".if",
    { "background-color": "#0e1117", "border-top": "1px solid #15181e", padding: "14px 16px" },
  ],
  [
    ".if .b.pri",
    {
      "min-height": "34px",
      padding: "7px 10px",
      radius: "7px",
      "background-color": "#2f3658",
      color: "#b7bfe2",
      border: "1px solid #3a4168",
    },
  ],
];

const PEOPLE = [
  ...WORKSPACE_FRAME,
  [
    ".pc",
    {
      "background-color": "#111317",
      border: "1px solid #23262e",
      radius: "8px",
      padding: "15px",
    },
    { all: true },
  ],
  [
    ".fa",
    {
      size: [60, 60],
      radius: "11px",
      "background-color": "#161a22",
      border: "1px solid #232833",
    },
    { all: true },
  ],
  [
    ".ro",
    {
      "font-size": "11px",
      color: "#9aa0ac",
      "background-color": "#171b22",
      border: "1px solid #242832",
      radius: "5px",
    },
  ],
  [
    ".pc-gen",
    {
      h: 30,
      radius: "6px",
      border: "1px solid #242832",
      color: "#9aa0ac",
      "font-size": "12px",
      "background-color": "transparent",
    },
    { all: true },
  ],
];

const VIDEO = [
  ...WORKSPACE_FRAME,
  [".vseg-list", { "max-width": "780px" }],
  [
    ".vseg",
    {
      "background-color": "#111317",
      border: "1px solid #23262e",
      radius: "12px",
      padding: "12px 14px",
    },
    { all: true },
  ],
  [
    ".vf",
    {
      size: [96, 54],
      radius: "7px",
      "background-color": "#1c1f26",
      "border-top-color": "#2f333d",
    },
    { all: true },
  ],
  [".vf.vf-end", { "border-top-style": "dashed" }],
  [".vseg-t", { "font-size": "13px" }],
  [".vseg-meta", { "font-size": "11px", color: "#454b58" }],
];

const DOCK_OPEN = [
  [".dock.open", { h: 220, x: 238, xr: 292 }],
  [".db", { h: 192, "overflow-y": "auto", padding: "2px 15px 14px" }],
  [
    ".job",
    {
      radius: "6px",
      "border-top-width": "1px",
      padding: "8px 11px",
      "background-color": "#16181d",
      "margin-bottom": "6px",
    },
    { all: true },
  ],
  [".jt", { "font-size": "12px", "font-weight": "500" }],
  [".js", { "font-size": "10.5px", color: "#454b58" }],
  [".jst", { w: 64, "font-size": "11px", "text-align": "right" }],
];

// Behind an overlay the dock is not fixed (so it is blurred once, not on every frame), and
// must still sit exactly where the fixed dock sits.
const DOCK_BEHIND_OVERLAY = [
  ".wb-root > .dock",
  { position: "absolute", x: 238, xr: 292, h: 28, y: vh(28) },
];

const PALETTE = [
  [
    ".cmdk-bg.show",
    {
      position: "fixed",
      "background-color": "#06070a99",
      "z-index": "100",
      w: (v) => v.w,
      h: (v) => v.h,
    },
  ],
  // As for dialogs, the palette's blur is drawn on the page behind it.
  [
    ":has(.cmdk-bg.show) > :not(.cmdk-bg, :has(.cmdk-bg.show))",
    { filter: "blur(3px)" },
    { all: true },
  ],
  DOCK_BEHIND_OVERLAY,
  [
    ".cmdk",
    {
      w: 560,
      y: (v) => (v.h * 14) / 100,
      "background-color": "#16181d",
      border: "1px solid #3a3f4b",
      radius: "12px",
      "box-shadow": "rgba(0, 0, 0, 0.55) 0px 16px 40px 0px",
    },
  ],
  [".si", { padding: "14px 16px", "border-bottom": "1px solid #23262e" }],
  [
    ".si input",
    {
      "font-size": "15px",
      color: "#eceef2",
      "background-color": "transparent",
      "border-top-style": "none",
      "outline-style": "none",
    },
  ],
  [".si input", { color: "#454b58" }, { pseudo: "::placeholder" }],
  [
    ".esc",
    {
      "font-size": "10px",
      color: "#454b58",
      border: "1px solid #2f333d",
      radius: "4px",
      padding: "2px 6px",
    },
  ],
  [".res", { "max-height": "340px", padding: "6px" }],
  [
    ".grp",
    {
      "font-size": "10px",
      color: "#454b58",
      "text-transform": "uppercase",
      padding: "8px 10px 4px",
    },
  ],
  [".ci", { padding: "9px 10px", radius: "7px", "font-size": "13px" }, { all: true }],
  [".cic", { w: 22, opacity: "0.85" }],
];

const ADD_EPISODE = [
  [".wb-root .modal-bg", MODAL_BG],
  BEHIND_MODAL,
  DOCK_BEHIND_OVERLAY,
  [".wb-root .modal", { ...MODAL, w: 520 }],
  [".modal .fld label", { "font-size": "9.5px", color: "#5f6878", "letter-spacing": "0.35px" }],
  [".modal .fld", { "margin-bottom": "13px" }],
  // The textarea takes the focus when the dialog opens: its focused border.
  [
    ".modal .ta:focus",
    {
      "background-color": "#12161e",
      border: "1px solid #5b6cff",
      radius: "6px",
      "font-size": "12px",
    },
  ],
  [".modal .b.pri", { radius: "9px", padding: "10px 18px" }],
  [".modal .btn-ghost", BTN_GHOST],
];

// Waits until `condition` (a page script answering a truthy value) holds.
async function until(page, condition, what) {
  await page.waitFor(() => page.run(PAGE_HELPERS + condition), what);
}

async function act(page, body, ...args) {
  return page.run(PAGE_HELPERS + body, ...args);
}

const EMAIL = "look@example.com";
const PASSWORD = "look-secret-1";

// Each step brings the window from the previous screen to this one.
export const SCREENS = [
  {
    name: "sign-in",
    table: [...SIGN_IN_COMMON, ...LG_INPUTS, [".lg-fld input", { w: 340 }, { all: true }]],
    reach: (page) => until(page, "return $('.lg-tabs button.on')", "the sign-in screen"),
  },
  {
    name: "register",
    table: [
      ...SIGN_IN_COMMON,
      ...LG_INPUTS,
      [".lg-row", { display: "flex", "column-gap": "11px" }],
      [".lg-gift", { "margin-top": "20px", "font-size": "12.5px", color: "#8b919c" }],
      [".lg-gift b", { color: "#cf9a3f" }],
    ],
    async reach(page) {
      await act(page, "return click(byText('.lg-tabs button', '注册'))");
      await until(page, "return $('.lg-gift')", "the register tab");
    },
  },
  {
    name: "verify",
    table: [
      ...SIGN_IN_COMMON.filter(([s]) => s !== ".lg-tabs" && !s.startsWith(".lg-tabs ")),
      [".lg-verify-tip", { "font-size": "13px", color: "#8b919c", "margin-bottom": "20px" }],
      [".lg-verify-tip b", { color: "#e6e8ec", "font-size": "13px" }],
      [".lg-code", { "text-align": "center", "letter-spacing": "6px" }],
      // The code field has the focus: its focused border and background.
      [
        ".lg-code:focus",
        { ...LG_INPUT, "background-color": "#171a20", border: "1px solid #5865d8" },
      ],
      [".lg-code", { color: "#444a54" }, { pseudo: "::placeholder" }],
      [
        ".lg-resend",
        {
          "background-color": "#1a1d24",
          border: "1px solid #262a32",
          color: "#8b919c",
          padding: "0px 16px",
          radius: "9px",
          "font-size": "13px",
          "margin-top": "27px",
          "white-space": "nowrap",
        },
      ],
      [
        ".lg-back",
        {
          color: "#5d636e",
          "font-size": "12.5px",
          "margin-top": "14px",
          padding: "6px",
          "background-color": "transparent",
          "border-top-style": "none",
        },
      ],
      [
        ".lg-msg.ok",
        {
          "background-color": "#3fa9821a",
          color: "#7fd2b3",
          border: "1px solid rgba(63,169,130,.22)",
          padding: "11px 14px",
          radius: "9px",
          "font-size": "13px",
          "margin-top": "16px",
        },
      ],
    ],
    async reach(page) {
      await act(
        page,
        `type($('.lg-fld input[type=email]'), arguments[0]);
         type($('.lg-fld input[placeholder="你的昵称"]'), "观影人");
         type($('.lg-fld input[placeholder="至少 6 位"]'), arguments[1]);
         return click($('.lg-btn'));`,
        EMAIL,
        PASSWORD,
      );
      await until(page, "return $('.lg-verify-tip') && $('.lg-msg.ok')", "the verify stage");
    },
  },
  {
    name: "gallery-empty",
    table: GALLERY,
    async reach(page) {
      const code = await page.service.latestCode(EMAIL);
      await act(page, "type($('.lg-code'), arguments[0]); return click($('.lg-btn'));", code);
      await until(page, "return $('.projects-page .dcard.new')", "the gallery");
    },
  },
  {
    name: "settings",
    table: SETTINGS,
    async reach(page) {
      await act(page, "return click($('.top .av'))");
      await until(
        page,
        "return document.querySelectorAll('.modal select').length === 4",
        "the settings",
      );
    },
  },
  {
    name: "new-drama",
    table: NEW_DRAMA,
    async reach(page) {
      await act(page, "return click($('.modal .btn-ghost'))");
      await until(page, "return !$('.modal')", "the settings to close");
      await act(page, "return click($('.dcard.new'))");
      await until(page, "return $('.modal .ta')", "the new-drama dialog");
    },
  },
  {
    name: "workspace-world",
    table: WORLD,
    async reach(page) {
      await act(
        page,
        `type($('.modal input[placeholder="如:重生之复仇千金"]'), "雾港来信");
         type($('.modal input[placeholder="复仇,重生,爽剧"]'), "悬疑,治愈");
         type($('.modal .ta'), "失忆的邮差在雾港小镇送出一封没有收件人的信,牵出二十年前的旧案。");
         return click($('.modal .btn-pri'));`,
      );
      await until(
        page,
        "return $('.wb-root .bible-doc .bd-h1')",
        "the world view with its document",
      );
    },
  },
  {
    name: "workspace-script",
    table: SCRIPT,
    async reach(page) {
      await act(page, "return click(byText('.tab', '剧本'))");
      await until(
        page,
        "return $('.script-doc .sl.scene') && $('.tbtn.go')",
        "a written screenplay",
      );
    },
  },
  {
    name: "workspace-script-editor",
    table: [...WORKSPACE_FRAME, ...SCRIPT_EDITOR],
    async reach(page) {
      await act(page, "return click(byText('.tbtn', '编辑原文'))");
      await until(page, "return $('.script-editor')", "the script editor");
    },
  },
  {
    name: "workspace-board",
    table: BOARD,
    async reach(page) {
      await act(page, "return click(byText('.tbtn', '预览'))");
      await until(page, "return $('.tbtn.go')", "the rendered screenplay");
      await act(page, "return click($('.tbtn.go'))");
      await until(page, "return $('.shot-tree .shot-row')", "the shots");
      await act(page, "return click(byText('.tab', '分镜板'))");
      await until(page, "return $('.board .card')", "the storyboard");
    },
  },
  {
    name: "workspace-shot-inspector",
    table: SHOT_INSPECTOR,
    async reach(page) {
      await act(page, "return click($('.board .card'))");
      await until(page, "return $('.card.sel') && $('.insp .shot-preview')", "the shot inspector");
    },
  },
  {
    name: "workspace-people",
    table: PEOPLE,
    async reach(page) {
      await act(page, "return click(byText('.tab', '人物'))");
      await act(page, "return click(byText('.sec .b.pri', '抽取人物'))");
      await until(page, "return $('.ppl .pc')", "the people view");
    },
  },
  {
    name: "workspace-video",
    table: VIDEO,
    async reach(page) {
      // Segments follow the shots' images: draw them first.
      await act(page, "return click(byText('.tab', '分镜板'))");
      await act(page, "return click(byText('.wh .b.pri', '一键生成'))");
      await until(page, "return $('.board .card img')", "a shot image");
      await act(page, "return click(byText('.tab', '视频片段'))");
      await until(page, "return $('.vseg')", "the video view");
    },
  },
  {
    name: "task-dock-open",
    table: DOCK_OPEN,
    async reach(page) {
      await act(page, "return $('.dock.open') || click($('.dh'))");
      await until(
        page,
        "return $('.dock.open') && Math.round($('.dock').getBoundingClientRect().height) === 220",
        "the open task dock",
      );
    },
  },
  {
    name: "task-dock-collapsed",
    table: [[".dock:not(.open)", { h: 28, x: 238, xr: 292 }]],
    async reach(page) {
      await act(page, "return !$('.dock.open') || click($('.dh'))");
      await until(
        page,
        "return !$('.dock.open') && Math.round($('.dock').getBoundingClientRect().height) === 28",
        "the collapsed task dock",
      );
    },
  },
  {
    name: "palette",
    table: PALETTE,
    async reach(page) {
      await act(page, "return click($('.kbar'))");
      await until(
        page,
        "return $('.cmdk') && getComputedStyle($('.cmdk-bg')).opacity === '1'",
        "the palette",
      );
    },
  },
  {
    name: "add-episode",
    table: ADD_EPISODE,
    async reach(page) {
      await act(page, "return click($('.cmdk-bg'))");
      await until(page, "return !$('.cmdk')", "the palette to close");
      await act(page, "return click($('.ep-add'))");
      await until(page, "return $('.wb-root .modal .ta')", "the add-episode dialog");
    },
  },
  {
    name: "gallery",
    table: GALLERY_WITH_DRAMA,
    async reach(page) {
      await act(page, "return click($('.modal .btn-ghost'))");
      await until(page, "return !$('.modal')", "the add-episode dialog to close");
      await act(page, "return click($('.brand'))");
      await until(page, "return $('.dcard:not(.new) .di h3')", "the gallery with the drama");
    },
  },
];
