// First frames of every sort, from a stand-in service on the exporter's port: a PNG (read by
// gdk-pixbuf), bytes that are no picture, a missing file and a dropped download each get the
// box they should; the export itself still succeeds.
import assert from "node:assert/strict";
import { mkdtempSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import {
  changedShare,
  firstMissing,
  grayFrame,
  pdfImageCount,
  pdfText,
  probe,
  runExporter,
  solidPng,
} from "./exporter.mjs";
import { dataHome, origin, port } from "./service.mjs";

const shot = (no, image) => ({
  shot_id: no,
  shot_no: no,
  scene: `场景${no}`,
  dialogue: `台词${no}`,
  camera: "近景",
  duration_sec: 3,
  image,
});

const DRAMA = {
  ok: true,
  drama: {
    title: "图片测试",
    logline: "",
    episodes: [
      {
        id: 1,
        episode_no: 1,
        title: "第1集 画面",
        shots: [
          shot(1, `${origin}/media/frame.png`),
          shot(2, `${origin}/media/garbage.png`),
          shot(3, `${origin}/media/missing.png`),
          shot(4, `${origin}/media/dropped.png`),
          shot(5, undefined),
        ],
      },
    ],
  },
};

test("each first frame is drawn, or boxed with why it is not", async () => {
  const server = createServer((request, response) => {
    if (request.url === "/api/dramas/1") {
      response.setHeader("content-type", "application/json");
      return response.end(JSON.stringify(DRAMA));
    }
    if (request.url === "/media/frame.png")
      return response.end(solidPng(32, 18, [0x80, 0x80, 0x80]));
    if (request.url === "/media/garbage.png") return response.end("<html>not a picture</html>");
    if (request.url === "/media/dropped.png") return request.socket.destroy();
    response.statusCode = 404;
    response.end();
  });
  await new Promise((resolve) => server.listen(port, "127.0.0.1", resolve));
  try {
    const file = join(mkdtempSync(join(tmpdir(), "plotloom-export-out-")), "board.pdf");
    const run = await runExporter(dataHome("a-session"), [
      "storyboard",
      "1",
      "--episode",
      "1",
      "-o",
      file,
    ]);
    assert.equal(run.status, 0, run.stderr);
    assert.match(run.stderr, /shot 2: the image cannot be read/);
    assert.match(run.stderr, /shot 3: .*HTTP 404/);
    assert.match(run.stderr, /shot 4: cannot reach/);
    assert.equal(pdfImageCount(file), 1);
    const text = pdfText(file);
    assert.equal(text.split("画面加载失败").length - 1, 3);
    assert.equal(text.split("暂无画面").length - 1, 1);
    const pieces = [1, 2, 3, 4, 5].flatMap((no) => [`镜头 ${no}`, `场景${no}`, `台词${no}`]);
    assert.equal(firstMissing(text, pieces), null);

    // The animatic fetches them the same way: a card for each frame it cannot show.
    const video = join(mkdtempSync(join(tmpdir(), "plotloom-export-out-")), "cut.mp4");
    const animatic = await runExporter(dataHome("a-session"), [
      "animatic",
      "1",
      "--episode",
      "1",
      "--aspect",
      "16:9",
      "-o",
      video,
    ]);
    assert.equal(animatic.status, 0, animatic.stderr);
    assert.match(animatic.stderr, /animatic: shot 2: the image cannot be read/);
    assert.match(animatic.stderr, /animatic: shot 3: .*HTTP 404/);
    assert.match(animatic.stderr, /animatic: shot 4: cannot reach/);
    assert.equal(Number(probe(video).format.duration), 2 + 5 * 3);
    // The grey PNG against the light placeholder card of shot 2.
    assert.ok(changedShare(grayFrame(video, 3.5), grayFrame(video, 6.5)) > 0.2);
  } finally {
    await new Promise((resolve) => server.close(resolve));
  }
});
