import { eraOf, type Era, type Person } from "./cast.js";
import { Random } from "./random.js";

/** What the generators know of a drama. */
export interface DramaSeed {
  title: string;
  logline: string;
  genres: string[];
  episodeCount: number;
  durationSec: number;
  seed: number;
  cast: Person[];
}

const PLACES: Record<Era, string[]> = {
  modern: [
    "咖啡馆",
    "{H}家客厅",
    "集团顶层办公室",
    "订婚宴会厅",
    "医院走廊",
    "天台",
    "地下停车场",
    "江边步道",
    "拍卖会现场",
    "老城区公寓",
  ],
  ancient: [
    "侯府正厅",
    "御花园",
    "长街",
    "城外竹林",
    "大理寺牢房",
    "听雨阁",
    "宫门外",
    "客栈二楼",
    "祠堂",
  ],
};

/** Family names of the leads, for "顾氏集团" and "林家客厅". */
function surnames(drama: DramaSeed): (text: string) => string {
  const h = drama.cast[0]?.name[0] ?? "林";
  const m = drama.cast[1]?.name[0] ?? "顾";
  return (text) => text.replaceAll("{H}", h).replaceAll("{M}", m);
}

/** The drama's recurring places, stable for its seed. */
export function placesOf(drama: DramaSeed): string[] {
  const era = eraOf(drama.genres, drama.logline);
  return new Random(drama.seed ^ 0x27d4eb2f).sample(PLACES[era], 6).map(surnames(drama));
}

const STAGES: Record<Era, string[]> = {
  modern: [
    "故事发生在一座霓虹与旧巷并存的临江都市。表面光鲜的**豪门世家**之间，利益与婚约彼此纠缠，一场三年前的大火改变了所有人的命运。",
    "故事设定在当下的一线城市，资本与名利场的游戏规则冷酷而直接。**{M}氏集团**与{H}家的联姻，是所有人眼中的佳话，也是一张精心编织的网。",
  ],
  ancient: [
    "故事发生在架空王朝**大靖**，朝堂党争不休，后宅暗流涌动。侯府的一场变故，牵出了宫中尘封多年的旧案。",
    "故事设定在风雨飘摇的**南梁**末年，边关告急，京城里却依旧歌舞升平。权臣与世家盘根错节，一纸婚书便可定人生死。",
  ],
};

const STYLES: Record<Era, string[]> = {
  modern: [
    "竖屏 9:16，冷暖对比的电影感调色：回忆用偏暖的胶片色，现实用冷蓝灰；多用浅景深特写与雨夜霓虹反光。",
    "竖屏 9:16，高反差都市质感，室内以暖金色点光为主，室外偏青色；关键反转处使用慢推特写。",
  ],
  ancient: [
    "竖屏 9:16，国风电影质感：朱红、墨青与月白为主色，烛火与月光营造明暗层次，多用纱幔前景与对称构图。",
    "竖屏 9:16，水墨留白的画面气质，低饱和青灰色调，雨雪与落花作为情绪转场。",
  ],
};

export const personHeader = (person: Person): string =>
  `**${person.name} / ${person.role} · ${person.age}岁**`;

/** The world-setting document, in the heading / person-entry markup the workspace renders. */
export function worldDocument(drama: DramaSeed): string {
  const era = eraOf(drama.genres, drama.logline);
  const random = new Random(drama.seed ^ 0x1b873593);
  const places = placesOf(drama);
  const [heroine, hero, villain] = drama.cast;
  const genreText = drama.genres.length ? `${drama.genres.join("、")}题材，` : "";
  const minutes = Math.max(1, Math.round(drama.durationSec / 30) / 2);
  const lines = [
    `# 《${drama.title}》世界观`,
    "",
    "## 故事核心",
    `${drama.logline.replace(/[。.!！]$/, "")}。${genreText}共 ${drama.episodeCount} 集，每集约 ${minutes} 分钟，节奏紧凑，每集结尾留下**反转钩子**。`,
    "",
    "## 时代与舞台",
    surnames(drama)(random.pick(STAGES[era])),
    "",
    "### 主要人物",
    "",
  ];
  for (const person of drama.cast) {
    lines.push(
      personHeader(person),
      `${person.identity}。${person.story}`,
      `外形：${person.appearance}。`,
      `声线：${person.voice}。`,
      "",
    );
  }
  lines.push(
    "### 关键场景",
    `主要场景包括${places.slice(0, 5).join("、")}。其中**${places[0]}**是全剧的起点，也是结局的回响之地。`,
    "",
    "### 核心冲突",
    `${heroine?.name ?? "女主"}要在${villain?.name ?? "反派"}的层层设局中找出三年前的真相；${hero?.name ?? "男主"}是她最大的变数——他既可能是盟友，也可能是这场局里最深的一环。`,
    "",
    "### 视觉风格",
    random.pick(STYLES[era]),
  );
  return lines.join("\n");
}

export interface PersonEntry {
  name: string;
  meta: string[];
  description: string[];
}

const PERSON_HEADER = /^\*\*(.+?)\*\*$/;
const HEADING = /^#+\s/;

/** The person entries of a world document, read by the same rules the workspace renders them. */
export function personEntries(doc: string): PersonEntry[] {
  const lines = doc.split("\n").map((line) => line.trimEnd());
  const entries: PersonEntry[] = [];
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i]!;
    if (HEADING.test(line) || !PERSON_HEADER.test(line)) continue;
    const pieces = line
      .replaceAll("**", "")
      .split(/\s*[/|｜·]\s*/)
      .map((piece) => piece.trim())
      .filter(Boolean);
    const description: string[] = [];
    while (i + 1 < lines.length) {
      const next = lines[i + 1]!;
      if (HEADING.test(next) || PERSON_HEADER.test(next)) break;
      i++;
      if (next.trim() === "") {
        if (description.length) break;
        continue;
      }
      description.push(next.replace(/\*\*(.+?)\*\*/g, "$1"));
    }
    entries.push({ name: pieces[0] ?? line, meta: pieces.slice(1), description });
  }
  return entries;
}
