import type { Person } from "./cast.js";
import { hash, Random } from "./random.js";

export interface ShotDraft {
  shot_no: number;
  scene: string;
  dialogue: string;
  visual_prompt: string;
  camera: string;
  duration_sec: number;
}

export type LineKind = "scene" | "narration" | "action" | "dialogue" | "plain";

// The same line classes the workspace uses to render a screenplay.
const SCENE = /^(场景|场次|第.{1,3}场|INT|EXT|内景|外景)/i;
const BRACKET_SCENE = /^【.*】$/;
const NARRATION = /^(旁白|画外音|字幕|V\.?O)\s*[：:]/i;
const ACTION = /^[(（].*[)）]$|^(动作|镜头|画面)\s*[：:]/;
const DIALOGUE = /^([^：:，。！？]{1,8})\s*[：:]\s*(.+)$/;

/** The class of a trimmed, non-empty screenplay line. */
export function classify(line: string): LineKind {
  if (SCENE.test(line) || (BRACKET_SCENE.test(line) && /[场景]/.test(line))) return "scene";
  if (NARRATION.test(line)) return "narration";
  if (ACTION.test(line)) return "action";
  if (DIALOGUE.test(line)) return "dialogue";
  return "plain";
}

/** "第1场 咖啡馆 日 内" and "【第二场 林家客厅】" both give the place and time. */
function sceneLabel(line: string): string {
  const bare = line.replace(/^【|】$/g, "").trim();
  const rest = bare.replace(/^第.{1,3}场\s*/, "").replace(/^(场景|场次)\s*[：:]?\s*/, "");
  return rest || bare;
}

const CAMERA: Record<Exclude<LineKind, "scene">, string[]> = {
  dialogue: ["正反打 · 近景", "缓推 · 特写", "固定机位 · 中景", "过肩镜头 · 近景"],
  action: ["跟拍 · 中景", "手持 · 全景", "摇镜 · 全景", "俯拍 · 全景"],
  narration: ["航拍 · 远景", "缓拉 · 全景", "空镜 · 远景"],
  plain: ["固定机位 · 中景"],
};

const LIGHT: [RegExp, string][] = [
  [/夜/, "夜景，冷色月光与暖色点光"],
  [/晨/, "清晨柔和的侧逆光"],
  [/黄昏/, "黄昏金色暖光"],
  [/日/, "白天自然光"],
];

const MAX_SHOTS = 40;

/** Cuts a screenplay into storyboard shots: one per line of narration, action or dialogue. */
export function splitScreenplay(
  script: string,
  cast: readonly Person[],
  seed: number,
): ShotDraft[] {
  const shots: ShotDraft[] = [];
  let scene = "序场";
  for (const raw of script.split("\n")) {
    const line = raw.trim();
    if (line === "") continue;
    const kind = classify(line);
    if (kind === "scene") {
      scene = sceneLabel(line);
      continue;
    }
    if (shots.length >= MAX_SHOTS) break;
    const random = new Random(seed ^ hash(`${shots.length} ${line}`));
    const people = cast.filter((person) => line.includes(person.name));
    const light = LIGHT.find(([pattern]) => pattern.test(scene))?.[1] ?? "电影感自然光";
    const subject = people.length
      ? people.map((p) => `${p.name}（${p.appearance}）`).join("，")
      : "空镜，环境氛围";
    const content = line.replace(/^[(（]|[)）]$/g, "").replace(/^[^：:]{1,8}[：:]\s*/, "");
    shots.push({
      shot_no: shots.length + 1,
      scene,
      dialogue: line,
      visual_prompt: `电影感画面，${scene.replace(/\s+/g, "，")}，${light}；${subject}；${content}；浅景深，细腻皮肤质感，高清`,
      camera: random.pick(CAMERA[kind]),
      duration_sec: Math.min(8, Math.max(2, Math.round([...content].length / 6) + 2)),
    });
  }
  return shots;
}
