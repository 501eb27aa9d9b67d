// The two long generated texts, turned into display blocks in one pass over
// their lines. Every element is keyed by the index of the line it starts at.
//
// Whitespace is the set JavaScript's `\s` and `trim` use (tab, LF, VT, FF, CR,
// space, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000, U+FEFF), and the patterns run without the `u` flag, so `.` and the
// counts see UTF-16 code units: an emoji counts two.
//
// No pattern lets two unbounded parts share a run of characters (which the
// engine would retry at every split), so a hostile line of 200,000 blanks,
// colons or separators costs time in proportion to its length.

import type { ReactElement } from "react";

const MAJOR_HEADING = /^#{1,2}\s/;
const MINOR_HEADING = /^#{3,}\s/;
const ANY_HEADING = /^#{1,}\s/;
const HEADING_MARKS = /^#+\s*/;
const PERSON_HEADER = /^\*\*(.+?)\*\*$/;
const BOLD_PAIR = /\*\*(.+?)\*\*/g;
// The blanks around a separator are trimmed off each piece afterwards; matching
// them here as well (`\s*[/|｜·]\s*`) retried the whole blank run at every
// position of a run with no separator in it.
const PERSON_SEPARATOR = /[/|｜·]/;

function unbold(line: string): string {
  return line.replace(BOLD_PAIR, "$1");
}

function personEntry(key: number, header: string, description: string[]): ReactElement {
  const bare = header.replace(/\*\*/g, "");
  const pieces = bare
    .split(PERSON_SEPARATOR)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
  const name = pieces[0] ?? bare;
  const meta = pieces.slice(1).join(" · ");
  return (
    <div key={key} className="bd-person">
      <div className="bp-head">
        <span className="bp-dot" />
        <span className="bp-name">{name}</span>
        {meta !== "" && <span className="bp-meta">{meta}</span>}
      </div>
      {description.length > 0 && <div className="bp-desc">{description.join(" ")}</div>}
    </div>
  );
}

/** The world-setting document: headings, person entries and paragraphs. */
export function renderBibleDoc(text: string): ReactElement[] {
  const lines = text.split("\n");
  const blocks: ReactElement[] = [];
  let at = 0;
  while (at < lines.length) {
    const start = at;
    const line = lines[at].trimEnd();
    at++;
    if (line === "") continue;
    if (MAJOR_HEADING.test(line)) {
      const heading = line.replace(HEADING_MARKS, "").replace(/[《》]/g, "");
      blocks.push(
        <div key={start} className="bd-h1">
          {heading}
        </div>,
      );
    } else if (MINOR_HEADING.test(line)) {
      blocks.push(
        <div key={start} className="bd-h2">
          {line.replace(HEADING_MARKS, "")}
        </div>,
      );
    } else if (PERSON_HEADER.test(line)) {
      const description: string[] = [];
      while (at < lines.length) {
        const next = lines[at].trimEnd();
        if (next === "") {
          at++;
          if (description.length > 0) break;
          continue;
        }
        if (ANY_HEADING.test(next) || PERSON_HEADER.test(next)) break;
        description.push(unbold(next));
        at++;
      }
      blocks.push(personEntry(start, line, description));
    } else {
      blocks.push(
        <div key={start} className="bd-p">
          {unbold(line)}
        </div>,
      );
    }
  }
  return blocks;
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

function row(key: number, kind: string, tag: string, content: ReactElement | string) {
  return (
    <div key={key} className={kind}>
      <span className="sl-tag">{tag}</span>
      <span className="sl-txt">{content}</span>
    </div>
  );
}

function scriptRow(raw: string, key: number): ReactElement {
  const line = raw.trim();
  if (line === "") return <div key={key} className="sl-gap" />;
  if (SCENE.test(line) || (BRACKETED.test(line) && SCENE_WORD.test(line))) {
    return row(key, "sl scene", "场", line.replace(SCENE_BRACKETS, ""));
  }
  if (NARRATION.test(line)) return row(key, "sl narr", "旁", line.replace(NARRATION_LABEL, ""));
  if (ACTION_PARENS.test(line) || ACTION_LABELLED.test(line)) {
    const action = line.replace(ACTION_BRACKETS, "").replace(ACTION_LABEL, "");
    return row(key, "sl act", "动", action);
  }
  const dialogue = dialogueParts(line);
  if (dialogue) {
    const [speaker, speech] = dialogue;
    const content = (
      <>
        <b className="sl-who">{speaker}</b>
        {speech}
      </>
    );
    return row(key, "sl dlg", "对", content);
  }
  return row(key, "sl", "", line);
}

/** A screenplay: exactly one row per LF-separated line, blank lines included. */
export function renderScriptDoc(text: string): ReactElement[] {
  return text.split("\n").map(scriptRow);
}
