// plotloom-export against the local service: a drama made there, exported, and read back with
// fountain-js and poppler's pdftotext, pdffonts and pdfimages.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { Fountain } from "fountain-js";
import { awParserTokens, fountainJsTokens } from "./readers.mjs";
import {
  firstMissing,
  grayFrame,
  GRAY_HEIGHT,
  changedShare,
  graySvg,
  meanDifference,
  pdfFonts,
  pdfImageCount,
  pdfPages,
  pdfText,
  probe,
  readSrt,
  runExporter,
} from "./exporter.mjs";
import {
  FIXTURE,
  FOUNTAIN_KINDS,
  NARRATOR,
  fountainTokens,
  generatedLine,
  unescape,
} from "./screenplay-fixture.mjs";
import {
  call,
  clearFaults,
  createDrama,
  dataHome,
  genImage,
  getDrama,
  getScript,
  saveScript,
  saveSettings,
  setFault,
  signUp,
  split,
  startService,
  until,
  waitForScreenplays,
} from "./service.mjs";

const NOT_SIGNED_IN = "not signed in — sign in with the window first";
const TITLE = "重生之复仇千金";

/** The texts a line must show in the PDF, in reading order. */
function pdfPieces(line) {
  switch (line.kind) {
    case "narration":
      return [NARRATOR, line.text];
    case "dialogue":
      return [line.name, ...(line.direction ? [`（${line.direction}）`] : []), line.text];
    default:
      return [line.text];
  }
}

let token;
let dramaId;
let drama;
let episodes; // [{ title, lines: [expected line…] }]
let shots;
const stopService = [];
// Mean grey levels (of 255) by which the first two shots' pictures must differ.
const DISTINCT_GREY = 8;

before(async () => {
  const service = startService();
  stopService.push(service.stop);
  await service.ready;
  token = await signUp("export@example.com", "secret-123");
  dramaId = await createDrama(token, {
    title: TITLE,
    logline: "被继母害死的林家大小姐重生回到订婚宴前夜，这一次她要亲手拿回一切。",
    episode_count: 3,
  });
  drama = await waitForScreenplays(token, dramaId);
  const first = drama.episodes[0];
  await saveScript(token, first.id, FIXTURE.map(([line]) => line).join("\n"));
  episodes = [{ title: first.title, lines: FIXTURE.map(([, line]) => line).filter(Boolean) }];
  for (const episode of drama.episodes.slice(1)) {
    const script = await getScript(token, episode.id);
    episodes.push({
      title: episode.title,
      lines: script.split("\n").map(generatedLine).filter(Boolean),
    });
  }
  // The storyboard: every shot but the last gets its first frame.
  await split(token, first.id);
  drama = await getDrama(token, dramaId);
  shots = drama.episodes[0].shots;
  const framesDone = (framed) =>
    until("the first frames", async () => {
      const states = await Promise.all(
        framed.map((s) => call("GET", `/api/dramas/shots/${s.shot_id}/image`, undefined, token)),
      );
      return states.every((s) => s.status === "done" && s.image);
    });
  for (const shot of shots.slice(0, -1)) await genImage(token, shot.shot_id);
  await framesDone(shots.slice(0, -1));
  drama = await getDrama(token, dramaId);
  shots = drama.episodes[0].shots;
  // The service colours each picture at random, and two colours can come out nearly the same
  // grey. The animatic's test tells the first two shots apart by their grey, so the second is
  // drawn again until the two differ clearly.
  for (let attempt = 0; ; attempt++) {
    const [a, b] = await Promise.all(
      shots
        .slice(0, 2)
        .map(async (shot) => graySvg(Buffer.from(await (await fetch(shot.image)).arrayBuffer()))),
    );
    if (meanDifference(a, b, 0, GRAY_HEIGHT / 2) >= DISTINCT_GREY || attempt === 20) break;
    await genImage(token, shots[1].shot_id);
    await framesDone([shots[1]]);
    drama = await getDrama(token, dramaId);
    shots = drama.episodes[0].shots;
  }
});

after(async () => {
  for (const stop of stopService) await stop();
});

const workFolder = () => mkdtempSync(join(tmpdir(), "plotloom-export-out-"));

describe("list", () => {
  test("shows every drama as id, title and episodes", async () => {
    const run = await runExporter(dataHome(token), ["list"]);
    assert.equal(run.status, 0, run.stderr);
    assert.equal(run.stdout.toString("utf8"), `${dramaId}\t重生之复仇千金\t3\n`);
  });
});

describe("screenplay as Fountain", () => {
  // Each reader must take every line for its kind: Chinese has no capitals, so anything left
  // unforced reads as a cue or a shot in one of them.
  for (const [reader, tokensOf] of [
    ["fountain-js", fountainJsTokens],
    ["the 'afterwriting parser", awParserTokens],
  ])
    test(`${reader} reads every line of every episode in order with its kind`, async () => {
      const run = await runExporter(dataHome(token), [
        "screenplay",
        dramaId,
        "--format",
        "fountain",
      ]);
      assert.equal(run.status, 0, run.stderr);
      assert.match(run.stderr, /episode 3 \(3\/3\)/, "progress on standard error");
      const expected = [
        ["title", drama.title],
        ["notes", drama.logline],
      ];
      episodes.forEach((episode, i) => {
        if (i > 0) expected.push(["page_break"]);
        expected.push(["section", episode.title]);
        for (const line of episode.lines) expected.push(...fountainTokens(line));
      });
      const text = run.stdout.toString("utf8");
      assert.deepEqual(tokensOf(text), expected);
      if (reader === "fountain-js")
        assert.equal(new Fountain().parse(text, true).title, drama.title);
    });

  test("one episode alone, written to a file", async () => {
    const folder = workFolder();
    const run = await runExporter(
      dataHome(token),
      ["screenplay", dramaId, "--episode", "2", "--format", "fountain", "-o", "ep2.fountain"],
      folder,
    );
    assert.equal(run.status, 0, run.stderr);
    assert.equal(run.stdout.length, 0);
    const tokens = new Fountain().parse(
      readFileSync(join(folder, "ep2.fountain"), "utf8"),
      true,
    ).tokens;
    const sections = tokens.filter((t) => t.type === "section").map((t) => t.text);
    assert.deepEqual(sections, [episodes[1].title]);
    assert.equal(
      tokens.filter((t) => t.type === "scene_heading").length,
      episodes[1].lines.filter((l) => l.kind === "scene").length,
    );
  });
});

describe("screenplay as PDF", () => {
  let folder;
  before(async () => {
    folder = workFolder();
    const run = await runExporter(
      dataHome(token),
      ["screenplay", dramaId, "--format", "pdf"],
      folder,
    );
    assert.equal(run.status, 0, run.stderr);
    assert.match(run.stderr, new RegExp(`wrote ${TITLE}-screenplay.pdf`));
  });
  const file = () => join(folder, `${TITLE}-screenplay.pdf`);

  test("the title page, then every line's text, Chinese included, in order", () => {
    const pieces = [drama.title, drama.logline];
    for (const episode of episodes) {
      pieces.push(episode.title);
      for (const line of episode.lines) pieces.push(...pdfPieces(line));
    }
    assert.equal(firstMissing(pdfText(file()), pieces), null);
  });

  test("every episode starts a page, and pages are numbered", () => {
    const pages = pdfPages(file());
    assert.ok(pages >= 1 + episodes.length, `${pages} pages`);
    for (let page = 2; page <= pages; page++) {
      assert.match(
        pdfText(file(), page),
        new RegExp(`^\\s*${page - 1}\\.\\s*$`, "m"),
        `page ${page}`,
      );
    }
    const starts = episodes.map((e) => {
      for (let page = 2; page <= pages; page++)
        if (pdfText(file(), page).includes(e.title)) return page;
      return -1;
    });
    assert.equal(starts[0], 2);
    assert.ok(starts[1] > starts[0] && starts[2] > starts[1], `episodes start on pages ${starts}`);
  });

  test("every font is embedded", () => {
    const fonts = pdfFonts(file());
    assert.ok(fonts.length > 0);
    assert.deepEqual(
      fonts.filter((f) => !f.embedded),
      [],
    );
  });
});

describe("storyboard as PDF", () => {
  let file;
  before(async () => {
    const folder = workFolder();
    file = join(folder, "board.pdf");
    const run = await runExporter(dataHome(token), [
      "storyboard",
      dramaId,
      "--episode",
      "1",
      "-o",
      file,
    ]);
    assert.equal(run.status, 0, run.stderr);
    assert.match(
      run.stderr,
      new RegExp(`shot ${shots.length} \\(${shots.length}/${shots.length}\\)`),
    );
  });

  test("six shots a page, each with its number, duration, camera, scene and dialogue", () => {
    const pages = Math.ceil(shots.length / 6);
    assert.equal(pdfPages(file), pages);
    for (let page = 1; page <= pages; page++) {
      const pieces = [`${drama.title} · ${drama.episodes[0].title}`];
      for (const shot of shots.slice((page - 1) * 6, page * 6)) {
        const seconds = `${shot.duration_sec} 秒`;
        pieces.push(`镜头 ${shot.shot_no}`, seconds, shot.camera, shot.scene, shot.dialogue);
      }
      pieces.push(`第 ${page} 页 / 共 ${pages} 页`);
      assert.equal(firstMissing(pdfText(file, page), pieces), null, `page ${page}`);
    }
  });

  test("first frames as images, a placeholder where there is none", () => {
    assert.equal(pdfImageCount(file), shots.length - 1);
    // Only the last shot has no first frame, and its box is on the last page.
    const text = pdfText(file);
    assert.equal(text.split("暂无画面").length, 2);
    assert.ok(pdfText(file, pdfPages(file)).includes("暂无画面"));
    assert.ok(!text.includes("画面加载失败"));
  });

  test("every font is embedded", () => {
    assert.deepEqual(
      pdfFonts(file).filter((f) => !f.embedded),
      [],
    );
  });
});

describe("animatic", () => {
  const TITLE_CARD_MS = 2000;
  let folder;
  let video;
  let timeline; // per shot: start and end in ms, and the line it says if it is spoken
  const runAnimatic = (captions, file) =>
    runExporter(dataHome(token), [
      "animatic",
      dramaId,
      "--episode",
      "1",
      "--captions",
      captions,
      "-o",
      file,
    ]);
  before(async () => {
    // Without --aspect the account's 画幅 decides: this one says 16:9.
    await saveSettings(token, "16:9");
    folder = workFolder();
    video = join(folder, "cut.mp4");
    const run = await runAnimatic("both", video);
    assert.equal(run.status, 0, run.stderr);
    assert.match(
      run.stderr,
      new RegExp(`animatic: shot ${shots.length} \\(${shots.length}/${shots.length}\\)`),
    );
    // The encoder's own log stays out of it: every line is the exporter's.
    const foreign = run.stderr.split("\n").filter((l) => l && !l.startsWith("plotloom-export: "));
    assert.deepEqual(foreign, []);
    const fixture = new Map(FIXTURE.filter(([, line]) => line));
    let at = TITLE_CARD_MS;
    timeline = shots.map((shot) => {
      const line = fixture.get(shot.dialogue);
      const spoken =
        line.kind === "narration"
          ? `${NARRATOR}：${line.text}`
          : line.kind === "dialogue"
            ? `${line.name}：${line.text}`
            : null;
      const span = { start: at, end: at + shot.duration_sec * 1000, spoken };
      at = span.end;
      return span;
    });
  });

  const middle = (span) => (span.start + span.end) / 2000;

  test("one H.264 stream as long as the title card and every shot", () => {
    const { streams, format } = probe(video);
    assert.deepEqual(
      streams.map((s) => [s.codec_type, s.codec_name, s.width, s.height]),
      [["video", "h264", 1280, 720]],
    );
    assert.ok(
      Math.abs(Number(format.duration) - timeline.at(-1).end / 1000) < 0.05,
      format.duration,
    );
    assert.deepEqual(readdirSync(folder).sort(), ["cut.mp4", "cut.srt"]);
  });

  test("the .srt holds every spoken line with its shot's times", () => {
    const cues = readSrt(readFileSync(join(folder, "cut.srt"), "utf8"));
    const spoken = timeline.filter((span) => span.spoken);
    assert.ok(spoken.length >= 5, "the fixture speaks");
    assert.deepEqual(
      cues.map((c) => [c.start, c.end, c.text]),
      spoken.map((s) => [s.start, s.end, s.spoken]),
    );
    assert.deepEqual(
      cues.map((c) => c.number),
      spoken.map((_, i) => i + 1),
    );
  });

  // The stand-in service colours each picture at random, so two pictures may differ little:
  // each frame is matched against the shots' own pictures instead of its neighbours. Only the
  // upper half is compared, where no caption is burned in.
  test("each shot shows its own picture, and the title card comes first", async () => {
    const upper = (a, b) => meanDifference(a, b, 0, GRAY_HEIGHT / 2);
    const pictures = await Promise.all(
      shots
        .slice(0, 2)
        .map(async (shot) => graySvg(Buffer.from(await (await fetch(shot.image)).arrayBuffer()))),
    );
    const shown = [grayFrame(video, middle(timeline[0])), grayFrame(video, middle(timeline[1]))];
    const own = shown.map((frame, i) => upper(frame, pictures[i]));
    for (const [i, frame] of shown.entries())
      assert.ok(own[i] < upper(frame, pictures[1 - i]), `shot ${i + 1} shows its own picture`);

    const title = grayFrame(video, TITLE_CARD_MS / 2000);
    const card = grayFrame(video, middle(timeline.at(-1)));
    for (const [name, frame] of [
      ["the title card", title],
      ["the last shot's card", card],
    ])
      for (const [i, picture] of pictures.entries())
        assert.ok(
          upper(frame, picture) > 4 * own[i] + 8,
          `${name} does not show shot ${i + 1}'s picture`,
        );
    assert.ok(changedShare(title, card) > 0.2, "the title card is no shot's card");
  });

  test("spoken lines are burned in below the picture, and only when asked for", async () => {
    const plain = join(folder, "plain.mp4");
    const run = await runAnimatic("srt", plain);
    assert.equal(run.status, 0, run.stderr);
    const lowerQuarter = [Math.floor((GRAY_HEIGHT * 3) / 4), GRAY_HEIGHT];
    for (const span of timeline) {
      const burned = grayFrame(video, middle(span));
      const bare = grayFrame(plain, middle(span));
      const below = changedShare(burned, bare, ...lowerQuarter);
      const above = changedShare(burned, bare, 0, GRAY_HEIGHT / 2);
      if (span.spoken) {
        assert.ok(below > 0.03, `a caption at ${middle(span)} s (${below})`);
        assert.equal(above, 0, "nothing burned into the upper half");
      } else {
        assert.equal(below, 0, `no caption on an action shot at ${middle(span)} s`);
      }
    }
  });

  test("a 9:16 account gets a vertical animatic, each 16:9 picture fitted across it", async () => {
    await saveSettings(token, "9:16");
    try {
      const tall = join(folder, "tall.mp4");
      const run = await runAnimatic("srt", tall);
      assert.equal(run.status, 0, run.stderr);
      assert.deepEqual(
        probe(tall).streams.map((s) => [s.width, s.height]),
        [[720, 1280]],
      );
      // Scaled to 320×180 the 720×405 picture spans rows 61 to 118; above and below it the
      // dark ground. The picture itself is the shot's own, squeezed as the grey frame is.
      const frame = grayFrame(tall, middle(timeline[0]));
      const ground = [...frame.subarray(0, 50 * 320), ...frame.subarray(130 * 320)];
      assert.ok(Math.max(...ground) < 40, "a dark ground above and below the picture");
      const picture = graySvg(Buffer.from(await (await fetch(shots[0].image)).arrayBuffer()));
      const band = Buffer.alloc(GRAY_HEIGHT * 320);
      for (let y = 0; y < GRAY_HEIGHT; y++) {
        const from = 64 + Math.floor((y * 52) / GRAY_HEIGHT);
        frame.copy(band, y * 320, from * 320, from * 320 + 320);
      }
      assert.ok(
        meanDifference(band, picture) < 12,
        `the picture fills the band (${meanDifference(band, picture)})`,
      );
    } finally {
      await saveSettings(token, "16:9");
    }
  });

  test("the encoder's own log comes through with --verbose", async () => {
    const run = await runExporter(dataHome(token), [
      "animatic",
      dramaId,
      "--episode",
      "1",
      "--verbose",
      "-o",
      join(folder, "loud.mp4"),
    ]);
    assert.equal(run.status, 0, run.stderr);
    assert.match(run.stderr, /^\[libx264 @ .*\] /m);
  });
});

describe("refusals", () => {
  test("without a session, or with one the service refuses, nothing is asked or written", async () => {
    for (const home of [dataHome(null), dataHome("not-a-session"), dataHome("")]) {
      for (const args of [
        ["list"],
        ["screenplay", dramaId, "--format", "pdf", "-o", "x.pdf"],
        ["storyboard", dramaId, "--episode", "1", "-o", "x.pdf"],
        ["animatic", dramaId, "--episode", "1", "--captions", "both", "-o", "x.mp4"],
      ]) {
        const folder = workFolder();
        const run = await runExporter(home, args, folder);
        assert.equal(run.status, 3, run.stderr);
        assert.equal(run.stderr, `plotloom-export: ${NOT_SIGNED_IN}\n`);
        assert.deepEqual(readdirSync(folder), []);
      }
    }
  });

  test("an unknown drama or episode names what is missing", async () => {
    const cases = [
      [["screenplay", "999999", "--format", "fountain"], /短剧不存在/],
      [["storyboard", "999999", "--episode", "1"], /短剧不存在/],
      [["screenplay", dramaId, "--episode", "9", "--format", "pdf"], /has no episode 9/],
      [["storyboard", dramaId, "--episode", "2"], /episode 2 has no storyboard shots/],
      [["animatic", "999999", "--episode", "1"], /短剧不存在/],
      [["animatic", dramaId, "--episode", "9", "--captions", "both"], /has no episode 9/],
      [["animatic", dramaId, "--episode", "2"], /episode 2 has no storyboard shots/],
    ];
    for (const [args, reason] of cases) {
      const folder = workFolder();
      const run = await runExporter(dataHome(token), args, folder);
      assert.equal(run.status, 1, run.stderr);
      assert.match(run.stderr, reason);
      assert.equal(run.stdout.length, 0);
      assert.deepEqual(readdirSync(folder), []);
    }
  });

  test("a wrong command line is a usage error", async () => {
    const run = await runExporter(dataHome(token), ["screenplay", dramaId]);
    assert.equal(run.status, 2);
    assert.match(run.stderr, /--format/);
    assert.match(run.stderr, /usage: plotloom-export/);
  });

  test("a connection dropped halfway leaves the old file as it was and no temporary file", async () => {
    const folder = workFolder();
    const target = join(folder, "screenplay.pdf");
    writeFileSync(target, "the previous export");
    await setFault({ op: "drama.getScript", kind: "reset" });
    try {
      const run = await runExporter(dataHome(token), [
        "screenplay",
        dramaId,
        "--format",
        "pdf",
        "-o",
        target,
      ]);
      assert.equal(run.status, 4, run.stderr);
      assert.match(run.stderr, /cannot reach/);
    } finally {
      await clearFaults();
    }
    assert.equal(readFileSync(target, "utf8"), "the previous export");
    assert.deepEqual(readdirSync(folder), ["screenplay.pdf"]);
  });

  test("an answer that is not JSON is a failure, not an empty export", async () => {
    await setFault({ op: "drama.get", kind: "nonjson" });
    try {
      const run = await runExporter(dataHome(token), [
        "screenplay",
        dramaId,
        "--format",
        "fountain",
      ]);
      assert.equal(run.status, 4, run.stderr);
      assert.match(run.stderr, /not JSON/);
      assert.equal(run.stdout.length, 0);
    } finally {
      await clearFaults();
    }
    assert.ok(!existsSync(join(process.cwd(), `${TITLE}-screenplay.pdf`)));
  });
});
