// Every glyph of a PDF is drawn: a stand-in service gives a storyboard and a screenplay with a
// line holding 如, which the storyboard once printed as nothing (poppler) or a broken glyph
// (Ghostscript), beside the same line without it; drawn by both, the first must hold a whole
// character's more ink.
import assert from "node:assert/strict";
import { mkdtempSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { inkIn, pageGray, pdfWords, runExporter } from "./exporter.mjs";
import { dataHome, port } from "./service.mjs";

const WITH = "林晚：原来如此。";
const WITHOUT = "林晚：原来此。";

const shot = (no, dialogue) => ({
  shot_id: no,
  shot_no: no,
  scene: "客厅 日 内",
  dialogue,
  camera: "近景",
  duration_sec: 3,
});

const ANSWERS = {
  "/api/dramas/1": {
    ok: true,
    drama: {
      title: "字形测试",
      logline: "",
      episodes: [
        {
          id: 11,
          episode_no: 1,
          title: "第1集 原来如此",
          shots: [shot(1, WITH), shot(2, WITHOUT)],
        },
      ],
    },
  },
  "/api/dramas/episodes/11/script": { ok: true, script: `第1场 客厅 日 内\n${WITH}\n${WITHOUT}` },
};

test("every glyph of the storyboard and the screenplay PDF is drawn", async () => {
  const server = createServer((request, response) => {
    const answer = ANSWERS[request.url];
    if (!answer) {
      response.statusCode = 404;
      return response.end();
    }
    response.setHeader("content-type", "application/json");
    response.end(JSON.stringify(answer));
  });
  await new Promise((resolve) => server.listen(port, "127.0.0.1", resolve));
  try {
    const folder = mkdtempSync(join(tmpdir(), "plotloom-export-glyphs-"));
    // The words pdftotext finds: the storyboard's dialogue lines whole, the screenplay's speech.
    const exports = [
      ["storyboard", ["storyboard", "1", "--episode", "1"], 1, [WITH, WITHOUT]],
      ["screenplay", ["screenplay", "1", "--format", "pdf"], 2, ["原来如此。", "原来此。"]],
    ];
    for (const [what, args, page, [withText, withoutText]] of exports) {
      const file = join(folder, `${what}.pdf`);
      const run = await runExporter(dataHome("a-session"), [...args, "-o", file]);
      assert.equal(run.status, 0, run.stderr);
      const words = pdfWords(file, page);
      const box = (text) => {
        const word = words.find((w) => w.text === text);
        assert.ok(word, `${text} in the ${what}: ${words.map((w) => w.text)}`);
        return word.box;
      };
      const added = {};
      for (const renderer of ["ghostscript", "poppler"]) {
        const gray = pageGray(file, renderer, 150, page);
        const withoutInk = inkIn(gray, box(withoutText));
        added[renderer] = inkIn(gray, box(withText)) - withoutInk;
        // 如 is about a sixth of the line's ink; a glyph left out adds none.
        assert.ok(
          added[renderer] > withoutInk * 0.08,
          `${what} by ${renderer}: 如 adds ${added[renderer]} to ${withoutInk}`,
        );
      }
      // A glyph one reader draws only in part (Ghostscript drew a broken 如 without its 口)
      // adds clearly less ink there than in the other.
      const [less, more] = Object.values(added).sort((a, b) => a - b);
      assert.ok(less / more > 0.6, `${what}: 如 adds ${JSON.stringify(added)}`);
    }
  } finally {
    await new Promise((resolve) => server.close(resolve));
  }
});
