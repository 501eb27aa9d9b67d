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
import { classifyScreenplayLine, type ScreenplayLineKind } from "./screenplayLines";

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

function row(key: number, kind: string, tag: string, content: ReactElement | string) {
  return (
    <div key={key} className={kind}>
      <span className="sl-tag">{tag}</span>
      <span className="sl-txt">{content}</span>
    </div>
  );
}

const ROW_STYLE: Record<Exclude<ScreenplayLineKind, "gap">, [kind: string, tag: string]> = {
  scene: ["sl scene", "场"],
  narration: ["sl narr", "旁"],
  action: ["sl act", "动"],
  dialogue: ["sl dlg", "对"],
  plain: ["sl", ""],
};

function scriptRow(raw: string, key: number): ReactElement {
  const line = classifyScreenplayLine(raw);
  if (line.kind === "gap") return <div key={key} className="sl-gap" />;
  const [kind, tag] = ROW_STYLE[line.kind];
  if (line.kind !== "dialogue") return row(key, kind, tag, line.text);
  const content = (
    <>
      <b className="sl-who">{line.speaker}</b>
      {line.text}
    </>
  );
  return row(key, kind, tag, content);
}

/** A screenplay: exactly one row per LF-separated line, blank lines included. */
export function renderScriptDoc(text: string): ReactElement[] {
  return text.split("\n").map(scriptRow);
}
