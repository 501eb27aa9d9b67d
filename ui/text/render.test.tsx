import { Fragment, isValidElement, type ReactElement, type ReactNode } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { screenplayLineCases } from "../testing/screenplayLines";
import { renderBibleDoc, renderScriptDoc } from "./render";

type Props = { className?: string; children?: ReactNode };

function textOf(node: ReactNode): string {
  if (node === null || node === undefined || typeof node === "boolean") return "";
  if (typeof node === "string" || typeof node === "number") return String(node);
  if (Array.isArray(node)) return node.map(textOf).join("");
  if (isValidElement<Props>(node)) return textOf(node.props.children);
  return "";
}

function childElements(element: ReactElement<Props>): ReactElement<Props>[] {
  const out: ReactElement<Props>[] = [];
  const walk = (node: ReactNode) => {
    if (Array.isArray(node)) node.forEach(walk);
    else if (isValidElement<Props>(node) && node.type === Fragment) walk(node.props.children);
    else if (isValidElement<Props>(node)) out.push(node);
  };
  walk(element.props.children);
  return out;
}

/** A block as a short text: "h1 …", "h2 …", "p …", or "person name | meta | description". */
function describeBlock(block: ReactElement<Props>): string {
  switch (block.props.className) {
    case "bd-h1":
      return `h1 ${textOf(block)}`;
    case "bd-h2":
      return `h2 ${textOf(block)}`;
    case "bd-p":
      return `p ${textOf(block)}`;
    case "bd-person": {
      const [head, desc] = childElements(block);
      const parts = childElements(head).map((e) => `${e.props.className}=${textOf(e)}`);
      return `person ${parts.join(" ")}${desc ? ` bp-desc=${textOf(desc)}` : ""}`;
    }
    default:
      return `? ${String(block.props.className)}`;
  }
}

const bible = (text: string) =>
  renderBibleDoc(text).map((b) => describeBlock(b as ReactElement<Props>));

describe("renderBibleDoc", () => {
  it.each([
    ["# 《重生之复仇千金》世界观", ["h1 重生之复仇千金世界观"]],
    ["## 故事背景", ["h1 故事背景"]],
    ["豪门林家，**三年前**一场大火。", ["p 豪门林家，三年前一场大火。"]],
    ["### 主要人物", ["h2 主要人物"]],
    ["### 《主要》人物", ["h2 《主要》人物"]],
    [
      "**林晚 / 女主 · 25岁**\n林家大小姐，被继母害死后重生。\n性格**隐忍**果决。\n",
      [
        "person bp-dot= bp-name=林晚 bp-meta=女主 · 25岁 bp-desc=林家大小姐，被继母害死后重生。 性格隐忍果决。",
      ],
    ],
    [
      "**顾沉｜男主**\n\n冷面总裁。\n#没有空格",
      ["person bp-dot= bp-name=顾沉 bp-meta=男主 bp-desc=冷面总裁。 #没有空格"],
    ],
    ["####   配角", ["h2 配角"]],
  ])("worked example %j", (input, expected) => {
    expect(bible(input)).toEqual(expected);
  });

  it.each([
    ["a lone #", "#", ["p #"]],
    ["# glued to text", "#标题", ["p #标题"]],
    ["leading spaces before #", "  # 标题", ["p   # 标题"]],
    ["leading spaces before **", " **林晚**", ["p  林晚"]],
    ["unpaired ** stays", "a**b**c**d", ["p abc**d"]],
    ["ideographic space after #", "#\u3000标题", ["h1 标题"]],
    ["header of separators only", "**/**", ["person bp-dot= bp-name=/"]],
    [
      "header directly followed by header",
      "**甲**\n**乙 | 配角**",
      ["person bp-dot= bp-name=甲", "person bp-dot= bp-name=乙 bp-meta=配角"],
    ],
    [
      "header followed by a heading",
      "**甲**\n# 下一章",
      ["person bp-dot= bp-name=甲", "h1 下一章"],
    ],
    [
      "description ends at first blank after it",
      "**甲**\n\n\n一\n二\n\n三",
      ["person bp-dot= bp-name=甲 bp-desc=一 二", "p 三"],
    ],
    ["blank text", " \n\t\n\u3000", []],
    ["empty text", "", []],
    ["trailing whitespace removed", "段落  \u00a0", ["p 段落"]],
  ])("%s", (_name, input, expected) => {
    expect(bible(input)).toEqual(expected);
  });

  it("gives the same blocks for CR LF line ends", () => {
    const text = "# 标题\n**林晚 / 女主**\n描述一\n描述二\n\n段落**粗**\n### 小节";
    expect(bible(text.replace(/\n/g, "\r\n"))).toEqual(bible(text));
  });

  it("keys each block by the index of the line it starts at and emits the exact markup", () => {
    const blocks = renderBibleDoc("# 甲\n\n**乙 / 配角**\n描述\n\n正文");
    expect(blocks.map((b) => b.key)).toEqual(["0", "2", "5"]);
    expect(renderToStaticMarkup(<>{blocks}</>)).toBe(
      '<div class="bd-h1">甲</div>' +
        '<div class="bd-person"><div class="bp-head"><span class="bp-dot"></span>' +
        '<span class="bp-name">乙</span><span class="bp-meta">配角</span></div>' +
        '<div class="bp-desc">描述</div></div>' +
        '<div class="bd-p">正文</div>',
    );
  });
});

/** A row as a short text: "gap", or its kind, tag and text ("who|speech" for dialogue). */
function describeRow(row: ReactElement<Props>): string {
  if (row.props.className === "sl-gap") return "gap";
  const [tag, txt] = childElements(row);
  const who = childElements(txt).find((e) => e.props.className === "sl-who");
  const text = who ? `${textOf(who)}|${textOf(txt).slice(textOf(who).length)}` : textOf(txt);
  return `${row.props.className} [${textOf(tag)}] ${text}`;
}

const script = (text: string) =>
  renderScriptDoc(text).map((r) => describeRow(r as ReactElement<Props>));

describe("renderScriptDoc", () => {
  it.each([
    ["第1场 咖啡馆 日 内", "sl scene [场] 第1场 咖啡馆 日 内"],
    ["【第二场 林家客厅】", "sl scene [场] 第二场 林家客厅"],
    ["【回忆】", "sl [] 【回忆】"],
    ["INT. 林家客厅 - 夜", "sl scene [场] INT. 林家客厅 - 夜"],
    ["场景：咖啡馆", "sl scene [场] 场景：咖啡馆"],
    ["旁白：三年前的今天，她死在了这里。", "sl narr [旁] 三年前的今天，她死在了这里。"],
    ["VO: 她回来了。", "sl narr [旁] 她回来了。"],
    ["画外音 : 远处传来钟声", "sl narr [旁] 远处传来钟声"],
    ["（林晚推门而入，环顾四周）", "sl act [动] 林晚推门而入，环顾四周"],
    ["动作：顾沉放下咖啡杯", "sl act [动] 顾沉放下咖啡杯"],
    ["林晚：你终于来了。", "sl dlg [对] 林晚|你终于来了。"],
    ["林晚（冷笑）：好久不见。", "sl dlg [对] 林晚（冷笑）|好久不见。"],
    ["她看着窗外，没有说话：心里很乱。", "sl [] 她看着窗外，没有说话：心里很乱。"],
    ["一二三四五六七八九：太长", "sl [] 一二三四五六七八九：太长"],
    ["林晚：", "sl [] 林晚："],
    ["", "gap"],
  ])("worked example %j", (input, expected) => {
    expect(script(input)).toEqual([expected]);
  });

  it.each([
    ["Internet is a scene heading", "Internet 咖啡馆", "sl scene [场] Internet 咖啡馆"],
    ["so is Extra in any case", "extra", "sl scene [场] extra"],
    ["three characters between 第 and 场", "第 3 场 夜", "sl scene [场] 第 3 场 夜"],
    ["four characters between 第 and 场", "第 12 场 夜", "sl [] 第 12 场 夜"],
    ["an emoji counts two characters", "第😀场", "sl scene [场] 第😀场"],
    ["bracketed with 景", "【夜景】", "sl scene [场] 夜景"],
    ["V.O is narration", "V.O：他走了", "sl narr [旁] 他走了"],
    ["vo is narration", "vo:他走了", "sl narr [旁] 他走了"],
    ["V.O. is dialogue", "V.O.: 他走了", "sl dlg [对] V.O.|他走了"],
    ["() alone is an empty action", "()", "sl act [动] "],
    ["mixed brackets make an action", "(推门）", "sl act [动] 推门"],
    ["bracketed action label", "（镜头：推近）", "sl act [动] 推近"],
    ["space before the colon stays in the speaker", "小明 ：你好", "sl dlg [对] 小明 |你好"],
    ["a speaker of eight characters", "一二三四五六七八：行", "sl dlg [对] 一二三四五六七八|行"],
    ["eight characters then spaces", "一二三四五六七八  ：行", "sl dlg [对] 一二三四五六七八|行"],
    ["first colon separates", "甲：乙：丙", "sl dlg [对] 甲|乙：丙"],
    ["four emoji are an eight-unit speaker", "😀😀😀😀：嗨", "sl dlg [对] 😀😀😀😀|嗨"],
    ["five emoji are too long", "😀😀😀😀😀：嗨", "sl [] 😀😀😀😀😀：嗨"],
    ["trimmed with the ideographic space", "\u3000\u3000你好\ufeff", "sl [] 你好"],
    ["scene beats narration", "场景旁白：x", "sl scene [场] 场景旁白：x"],
    ["narration beats action", "旁白：(笑)", "sl narr [旁] (笑)"],
  ])("%s", (_name, input, expected) => {
    expect(script(input)).toEqual([expected]);
  });

  it("gives one row per LF-separated line, keyed by line index", () => {
    const rows = renderScriptDoc("甲：一\n\n\n(走)\r\n");
    expect(rows.map((r) => describeRow(r as ReactElement<Props>))).toEqual([
      "sl dlg [对] 甲|一",
      "gap",
      "gap",
      "sl act [动] 走",
      "gap",
    ]);
    expect(rows.map((r) => r.key)).toEqual(["0", "1", "2", "3", "4"]);
  });

  it("emits the exact markup of each kind", () => {
    expect(renderToStaticMarkup(<>{renderScriptDoc("林晚：嗯\n普通\n")}</>)).toBe(
      '<div class="sl dlg"><span class="sl-tag">对</span><span class="sl-txt">' +
        '<b class="sl-who">林晚</b>嗯</span></div>' +
        '<div class="sl"><span class="sl-tag"></span><span class="sl-txt">普通</span></div>' +
        '<div class="sl-gap"></div>',
    );
  });
});

// The dialogue and person-header rules as single patterns: the definitions the
// renderers must agree with. They backtrack quadratically on long blank runs,
// so they are only run on short lines here.
const DIALOGUE_AS_ONE_PATTERN = /^([^：:，。！？]{1,8})\s*[：:]\s*(.+)$/;
const SEPARATOR_WITH_BLANKS = /\s*[/|｜·]\s*/;

/** Deterministic short lines over the characters the rules treat specially. */
function trickyLines(count: number, seed: number): string[] {
  const alphabet = ["甲", "x", " ", "\u3000", "\t", ":", "：", "，", "/", "|", "｜", "·"];
  alphabet.push("\u2028", "\r", "*", "(", "（", "😀");
  let state = seed;
  const next = (bound: number) => {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    return (state >>> 8) % bound;
  };
  return Array.from({ length: count }, () => {
    const length = next(16);
    return Array.from({ length }, () => alphabet[next(alphabet.length)]).join("");
  });
}

describe("agreement with the single-pattern definitions", () => {
  const lines = trickyLines(20_000, 7);

  it("classifies dialogue and splits speaker and speech as the one pattern does", () => {
    for (const line of lines) {
      const trimmed = line.trim();
      const match = DIALOGUE_AS_ONE_PATTERN.exec(trimmed);
      const [shown] = script(line);
      if (match && shown.startsWith("sl dlg")) {
        expect(shown, JSON.stringify(line)).toBe(`sl dlg [对] ${match[1]}|${match[2]}`);
      } else if (match) {
        // An earlier rule (scene, narration, action) may take the line first.
        expect(shown, JSON.stringify(line)).toMatch(/^sl (scene|narr|act) /);
      } else {
        expect(shown, JSON.stringify(line)).not.toMatch(/^sl dlg/);
      }
    }
  });

  it("splits a person header into the same name and meta", () => {
    for (const line of lines) {
      const bare = line.replace(/\*\*/g, "");
      if (bare.trim() === "" || bare.includes("\r") || bare.includes("\u2028")) continue;
      const pieces = bare
        .split(SEPARATOR_WITH_BLANKS)
        .map((piece) => piece.trim())
        .filter((piece) => piece !== "");
      const name = pieces[0] ?? bare.trimEnd();
      const meta = pieces.slice(1).join(" · ");
      const expected = `person bp-dot= bp-name=${name}${meta === "" ? "" : ` bp-meta=${meta}`}`;
      expect(bible(`**${bare.trimEnd()}**`), JSON.stringify(line)).toEqual([expected]);
    }
  });
});

// Lines of 200,000 characters built to make a backtracking pattern retry a long
// run at every position. Before the patterns were made linear these two tests
// took 45 s and 85 s; now each renders its table within the runner's default
// timeout.
const RUN = 200_000;
const blanks = " ".repeat(RUN);

/** Long runs of one character written as ⟨c×n⟩, so that a failure stays readable. */
const runs = (text: string) =>
  text.replace(/(.)\1{9,}/gsu, (run, c: string) => `⟨${c}×${run.length / c.length}⟩`);

describe("hostile lines", () => {
  it("renders each screenplay line in one pass", () => {
    const cases: [string, string][] = [
      [`甲：${blanks}说\u2028完`, `sl [] 甲：${blanks}说\u2028完`],
      [`甲：${blanks}说`, "sl dlg [对] 甲|说"],
      [`甲${blanks}：好`, `sl dlg [对] 甲${" ".repeat(7)}|好`],
      [`甲${blanks}好`, `sl [] 甲${blanks}好`],
      [`甲${"：".repeat(RUN)}`, `sl dlg [对] 甲|${"：".repeat(RUN - 1)}`],
      [":".repeat(RUN), `sl [] ${":".repeat(RUN)}`],
      [`旁白${blanks}：${blanks}`, "sl narr [旁] "],
      [`旁白${blanks}：${blanks}嗯`, "sl narr [旁] 嗯"],
      [`（${blanks}走`, `sl [] （${blanks}走`],
      [`【场${"】".repeat(RUN)}`, `sl scene [场] 场${"】".repeat(RUN - 1)}`],
      [`【${"【".repeat(RUN)}x`, `sl [] ${"【".repeat(RUN + 1)}x`],
      [`动作${blanks}：${blanks}走\u2029停`, `sl act [动] 走\u2029停`],
    ];
    const rows = script(cases.map(([line]) => line).join("\n"));
    expect(rows.map(runs)).toEqual(cases.map(([, row]) => runs(row)));
  });

  it("renders each world-document line in one pass", () => {
    const text = [
      `**甲${blanks}乙**`,
      `**甲${" / ".repeat(RUN / 4)}乙 ｜ 配角**`,
      `**${"·".repeat(RUN)}**`,
      "",
      `**${"x".repeat(RUN)}`,
      `段${"**粗**".repeat(RUN / 5)}`,
      `**${"粗**".repeat(RUN / 3)}`,
      `#${blanks}`,
      `### ${"#".repeat(RUN)}`,
      "*".repeat(RUN),
    ].join("\n");
    expect(bible(text).map(runs)).toEqual(
      [
        `person bp-dot= bp-name=甲${blanks}乙`,
        "person bp-dot= bp-name=甲 bp-meta=乙 · 配角",
        `person bp-dot= bp-name=${"·".repeat(RUN)} bp-desc=**${"x".repeat(RUN)} 段${"粗".repeat(RUN / 5)}`,
        `person bp-dot= bp-name=${"粗".repeat(RUN / 3)} bp-desc=#`,
        `h2 ${"#".repeat(RUN)}`,
        "person bp-dot= bp-name=",
      ].map(runs),
    );
  });
});

describe("the shared table of screenplay lines", () => {
  // Each kind's row class and tag, as the style sheet knows them.
  const ROW = {
    scene: "sl scene [场]",
    narration: "sl narr [旁]",
    action: "sl act [动]",
    dialogue: "sl dlg [对]",
    plain: "sl []",
  };
  it.each(screenplayLineCases)("$line ($kind)", (c) => {
    const shown = c.kind === "dialogue" ? `${c.speaker}|${c.text}` : c.text;
    expect(script(c.line)).toEqual([c.kind === "gap" ? "gap" : `${ROW[c.kind]} ${shown}`]);
  });
});
