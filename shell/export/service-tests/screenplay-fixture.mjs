// The screenplay the exporter's tests store and read back: one line of every kind, and what
// each must come back as in a screenplay reader's tokens.
export const NARRATOR = "旁白";

// Episode 1's screenplay: one line of every kind the window's renderer knows, and text that
// Fountain would otherwise read as markup.
export const FIXTURE = [
  ["第1场 咖啡馆 日 内", { kind: "scene", text: "第1场 咖啡馆 日 内" }],
  [
    "旁白：三年前的今天，她死在了这里。",
    { kind: "narration", text: "三年前的今天，她死在了这里。" },
  ],
  ["（林晚推门而入，环顾四周）", { kind: "action", text: "林晚推门而入，环顾四周" }],
  ["林晚：你终于来了。", { kind: "dialogue", name: "林晚", text: "你终于来了。" }],
  [
    "顾沉（冷笑）：好久不见。",
    { kind: "dialogue", name: "顾沉", direction: "冷笑", text: "好久不见。" },
  ],
  [
    "Tom：hi there, *old* friend_",
    { kind: "dialogue", name: "Tom", text: "hi there, *old* friend_" },
  ],
  ["动作：顾沉放下咖啡杯", { kind: "action", text: "顾沉放下咖啡杯" }],
  [
    "她看着窗外，没有说话：心里很乱。",
    { kind: "action", text: "她看着窗外，没有说话：心里很乱。" },
  ],
  ["", null],
  ["【第二场 林家客厅】", { kind: "scene", text: "第二场 林家客厅" }],
  ["VO: 她回来了。", { kind: "narration", text: "她回来了。" }],
  ["INT. LIVING ROOM - NIGHT", { kind: "scene", text: "INT. LIVING ROOM - NIGHT" }],
  ["（CUT TO:）", { kind: "transition", text: "CUT TO:" }],
  [
    "林晚：这一局，我陪你们慢慢下。",
    { kind: "dialogue", name: "林晚", text: "这一局，我陪你们慢慢下。" },
  ],
];

// The service's own screenplays use four forms: scene headings, 旁白, bracketed action, speech.
export function generatedLine(line) {
  const text = line.trim();
  if (text === "") return null;
  if (text.startsWith("第") || text.startsWith("【"))
    return { kind: "scene", text: text.replace(/^【|】$/g, "") };
  if (text.startsWith("旁白：")) return { kind: "narration", text: text.slice(3) };
  if (text.startsWith("（")) return { kind: "action", text: text.slice(1, -1) };
  const colon = text.indexOf("：");
  return { kind: "dialogue", name: text.slice(0, colon), text: text.slice(colon + 1) };
}

/** The Fountain tokens a line must come back as. */
export function fountainTokens(line) {
  switch (line.kind) {
    case "scene":
      return [["scene_heading", line.text]];
    case "narration":
      return [
        ["character", `${NARRATOR} (V.O.)`],
        ["dialogue", line.text],
      ];
    case "action":
      return [["action", line.text]];
    case "transition":
      return [["transition", line.text]];
    case "dialogue":
      return [
        ["character", line.name],
        ...(line.direction ? [["parenthetical", `(${line.direction})`]] : []),
        ["dialogue", line.text],
      ];
  }
}

/** Fountain's escapes undone, as a reader that keeps them shows them. */
export const unescape = (text) => text.replace(/\\(.)/g, "$1");

/** The token kinds a screenplay's lines and title page come back as. */
export const FOUNTAIN_KINDS = ["title", "notes", "section", "scene_heading", "action"].concat([
  "character",
  "parenthetical",
  "dialogue",
  "transition",
  "page_break",
]);
