// Screenplay readers other than ours, as their own software runs them: fountain-js, the
// 'afterwriting parser (aw-parser) and 'afterwriting's Final Draft importer, which the tool runs
// in the browser with its own jQuery and which runs here in jsdom the same way.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { Fountain } from "fountain-js";
import { JSDOM } from "jsdom";
import { FOUNTAIN_KINDS, unescape } from "./screenplay-fixture.mjs";

const require = createRequire(import.meta.url);
const awParser = require("aw-parser");
const afterwriting = dirname(require.resolve("afterwriting/package.json"));

/** A reader's tokens of the kinds a screenplay has, as [kind, text] (page breaks as [kind]). */
function kinds(tokens, more = []) {
  return tokens
    .filter((t) => FOUNTAIN_KINDS.includes(t.type) || more.includes(t.type))
    .map((t) => (t.type === "page_break" ? [t.type] : [t.type, unescape(t.text)]));
}

/** fountain-js's reading: its title page and script tokens in order. */
export const fountainJsTokens = (text) => kinds(new Fountain().parse(text, true).tokens);

// 'afterwriting's settings as its editor starts with them: every element printed.
const AW_CONFIG = {
  print_title_page: true,
  print_actions: true,
  print_headers: true,
  print_dialogues: true,
  print_notes: false,
  print_sections: true,
  print_synopsis: false,
  merge_multiple_empty_lines: true,
  use_dual_dialogue: true,
};

/** aw-parser's reading: the title page's entries, then the script's tokens, shots included. */
export function awParserTokens(text) {
  const { title_page, tokens } = awParser.parser.parse(text, AW_CONFIG);
  return kinds([...title_page, ...tokens], ["shot"]);
}

/** 'afterwriting's Final Draft importer: the .fdx as the Fountain it opens it as. */
export function afterwritingFdxToFountain(xml) {
  const { window } = new JSDOM("", { runScripts: "outside-only" });
  window.eval(readFileSync(join(afterwriting, "js/libs/jquery-1.11.1.js"), "utf8"));
  let factory;
  const define = (_name, body) => (factory = body);
  new Function(
    "define",
    readFileSync(join(afterwriting, "js/utils/converters/finaldraft.js"), "utf8"),
  )(define);
  const converter = factory((name) => {
    if (name !== "jquery") throw new Error(`the importer asked for ${name}`);
    return window.jQuery;
  });
  const fountain = converter.to_fountain(xml);
  if (fountain.startsWith("Sorry")) throw new Error(fountain);
  return fountain;
}
