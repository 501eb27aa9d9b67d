// How a screenplay's lines are classed: the one set of rules that the screenplay view draws
// with and the script inspector finds the current scene with.

export type ScreenplayLineKind = "scene" | "narration" | "action" | "dialogue" | "plain" | "gap";

export interface ScreenplayLine {
  kind: ScreenplayLineKind;
  /** What the screenplay view shows: for a scene its heading, for dialogue the speech. */
  text: string;
  /** Dialogue only: the speaker exactly as written before the colon. */
  speaker?: string;
}

const SCENE = /^(场景|场次|第.{1,3}场|INT|EXT|内景|外景)/i;
const BRACKETED = /^【.*】$/;
const SCENE_WORD = /[场景]/;
const SCENE_BRACKETS = /^【|】$/g;
const NARRATION = /^(旁白|画外音|字幕|V\.?O)\s*[：:]/i;
const NARRATION_LABEL = /^[^：:]*[：:]\s*/;
const ACTION_PARENS = /^[(（].*[)）]$/;
const ACTION_LABELLED = /^(动作|镜头|画面)\s*[：:]/;
const ACTION_BRACKETS = /^[(（]|[)）]$/g;
const ACTION_LABEL = /^(动作|镜头|画面)\s*[：:]\s*/;
// A dialogue line is `^([^：:，。！？]{1,8})\s*[：:]\s*(.+)$`, matched in two
// steps: that one pattern tried every split of the blanks after the colon
// between `\s*` and `.+`, each split scanning to the end of the line.
const SPEAKER = /^([^：:，。！？]{1,8})\s*[：:]/;
// What `.` does not match.
const LINE_BREAK = /[\n\r\u2028\u2029]/;

/** Speaker and speech of a dialogue line, or null. */
function dialogueParts(line: string): [string, string] | null {
  const head = SPEAKER.exec(line);
  if (head === null) return null;
  const rest = line.slice(head[0].length);
  // `\s*(.+)$`: the blanks go to `\s*` except, when nothing else follows,
  // the last one, which `.+` needs.
  const trimmed = rest.trimStart();
  const speech = trimmed !== "" ? trimmed : rest.slice(-1);
  if (speech === "" || LINE_BREAK.test(speech)) return null;
  return [head[1], speech];
}

/** One line of a screenplay (without its line feed), trimmed and classed. */
export function classifyScreenplayLine(raw: string): ScreenplayLine {
  const line = raw.trim();
  if (line === "") return { kind: "gap", text: "" };
  if (SCENE.test(line) || (BRACKETED.test(line) && SCENE_WORD.test(line))) {
    return { kind: "scene", text: line.replace(SCENE_BRACKETS, "") };
  }
  if (NARRATION.test(line)) return { kind: "narration", text: line.replace(NARRATION_LABEL, "") };
  if (ACTION_PARENS.test(line) || ACTION_LABELLED.test(line)) {
    return { kind: "action", text: line.replace(ACTION_BRACKETS, "").replace(ACTION_LABEL, "") };
  }
  const dialogue = dialogueParts(line);
  if (dialogue) return { kind: "dialogue", text: dialogue[1], speaker: dialogue[0] };
  return { kind: "plain", text: line };
}
