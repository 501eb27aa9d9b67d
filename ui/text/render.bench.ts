// Run from ui/ with `npx vitest bench --run` (React development build) or
// `NODE_ENV=production npx vitest bench --run --mode production` (what the page
// runs). Not part of `npm test`.
import { bench, describe } from "vitest";
import { renderBibleDoc, renderScriptDoc } from "./render";

const SCRIPT_LINES = [
  "第{n}场 林家客厅 夜 内",
  "【第{n}场 码头】",
  "旁白：三年前的今天，她死在了这里。",
  "（林晚推门而入，环顾四周）",
  "动作：顾沉放下咖啡杯",
  "林晚：你终于来了。",
  "林晚（冷笑）：好久不见，这一次我不会再让你们得逞。",
  "她看着窗外，没有说话：心里很乱。",
  "",
  "INT. 林家客厅 - 夜",
];

function screenplay(lines: number): string {
  return Array.from({ length: lines }, (_, i) =>
    SCRIPT_LINES[i % SCRIPT_LINES.length].replace("{n}", String(i)),
  ).join("\n");
}

function worldDocument(people: number): string {
  const parts = ["# 《重生之复仇千金》世界观", "## 故事背景", "豪门林家，**三年前**一场大火。"];
  for (let i = 0; i < people; i++) {
    if (i % 50 === 0) parts.push(`### 人物组 ${i / 50}`);
    parts.push(`**角色${i} / 配角 · ${20 + (i % 30)}岁**`, "", "林家旧部，**隐忍**果决。", "");
    parts.push("一段普通的设定说明，含有**粗体**和未配对的**星号。");
  }
  return parts.join("\n");
}

const script20k = screenplay(20_000);
const bible = worldDocument(5_000); // about 25,000 lines

describe("renderers", () => {
  bench("renderScriptDoc, 20,000 lines", () => {
    renderScriptDoc(script20k);
  });
  bench("renderBibleDoc, 5,000 person entries", () => {
    renderBibleDoc(bible);
  });
});
