// Timelines for editors, from a stand-in service on the exporter's port, read back by the
// programs that open them here: OpenShot's own importers (Final Cut Pro 7 XML and EDL), melt
// (MLT XML, rendered), FFmpeg (the .srt), xmllint (FCPXML) and JSON.parse (OpenTimelineIO).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { readSrt, runExporter, solidPng } from "./exporter.mjs";
import { dataHome, origin, port } from "./service.mjs";

const here = dirname(fileURLToPath(import.meta.url));

// Six shots: durations exact, fractional, missing, invalid; pictures of four colours, one
// missing and one that is no picture (both drawn as cards); text XML and URLs must escape.
const COLOURS = {
  red: [230, 20, 20],
  green: [20, 200, 40],
  blue: [30, 40, 230],
  yellow: [240, 220, 0],
};
const SHOTS = [
  {
    seconds: 2.5,
    image: "red",
    scene: "咖啡馆 <夜> & 雨",
    camera: "近景",
    dialogue: "林晚：你来了。\n旁白：她等了三年。",
  },
  {
    seconds: undefined,
    image: "green",
    scene: "林家客厅",
    camera: "全景",
    dialogue: "（林晚转身）",
  },
  {
    seconds: 1.04,
    image: "blue",
    scene: "走廊",
    camera: "俯拍",
    dialogue: "顾沉（冷笑）：好久不见。",
  },
  { seconds: 0, image: null, scene: "天台", camera: "远景", dialogue: "" },
  { seconds: 2, image: "garbage", scene: "雨夜", camera: "特写", dialogue: "旁白：雨停了。" },
  { seconds: 1.5, image: "yellow", scene: "街口", camera: "中景", dialogue: "" },
];

const DRAMA = {
  ok: true,
  drama: {
    title: "重生之复仇千金",
    logline: "",
    episodes: [
      {
        id: 1,
        episode_no: 1,
        title: "第1集 重生",
        shots: SHOTS.map((shot, i) => ({
          shot_id: i + 1,
          shot_no: i + 1,
          scene: shot.scene,
          camera: shot.camera,
          dialogue: shot.dialogue,
          duration_sec: shot.seconds,
          image: shot.image ? `${origin}/media/${shot.image}.png` : undefined,
        })),
      },
    ],
  },
};

const stillName = (index) => `shot-${String(index + 1).padStart(3, "0")}.png`;

/** What the test expects: each shot's frames at `fps` (3 s when invalid, at least one). */
function expectedClips(fps) {
  let at = 0;
  return SHOTS.map((shot, i) => {
    const seconds = Number.isFinite(shot.seconds) && shot.seconds > 0 ? shot.seconds : 3;
    const frames = Math.max(1, Math.round(seconds * fps));
    const clip = { index: i, start: at, frames, name: `镜头 ${i + 1} · ${shot.scene}` };
    at += frames;
    return clip;
  });
}

/** The spoken lines with the frames they share within their shot, by length (from, to), and
 * those frames in milliseconds (start, end). */
function expectedCues(fps) {
  const cues = [];
  for (const clip of expectedClips(fps)) {
    const lines = SHOTS[clip.index].dialogue
      .split("\n")
      .map((line) => /^(.+?)(?:（.*?）)?：(.+)$/.exec(line))
      .filter(Boolean)
      .map(([, name, text]) => ({ text: `${name}：${text}`, weight: [...text].length }));
    const total = lines.reduce((sum, line) => sum + line.weight, 0);
    let done = 0;
    for (const line of lines) {
      const from = clip.start + Math.round((clip.frames * done) / total);
      done += line.weight;
      const to = clip.start + Math.round((clip.frames * done) / total);
      cues.push({
        start: Math.round((from * 1000) / fps),
        end: Math.round((to * 1000) / fps),
        from,
        to,
        text: line.text,
      });
    }
  }
  return cues;
}

let ratio = "9:16"; // what the stand-in answers as the account's 画幅
let server;

before(async () => {
  server = createServer((request, response) => {
    const json = (body) => {
      response.setHeader("content-type", "application/json");
      response.end(JSON.stringify(body));
    };
    if (request.url === "/api/dramas/1") return json(DRAMA);
    if (request.url === "/api/platform/settings")
      return json({ ok: true, settings: { video: { ratio } } });
    const colour = /^\/media\/(\w+)\.png$/.exec(request.url)?.[1];
    // 16:9 pictures, as the service makes them.
    if (COLOURS[colour]) return response.end(solidPng(64, 36, COLOURS[colour]));
    if (colour === "garbage") return response.end("<html>not a picture</html>");
    response.statusCode = 404;
    response.end();
  });
  await new Promise((resolve) => server.listen(port, "127.0.0.1", resolve));
});

after(() => new Promise((resolve) => server.close(resolve)));

function tool(name, args, options = {}) {
  const run = spawnSync(name, args, { maxBuffer: 256 << 20, ...options });
  if (run.status !== 0) throw new Error(`${name} ${args.join(" ")}: ${run.stderr}`);
  return run.stdout;
}

/** Exports episode 1 as `format` into a folder whose name needs percent-encoding. */
async function exportTimeline(format, extension, extra = []) {
  const folder = join(mkdtempSync(join(tmpdir(), "plotloom-timeline-")), "剪辑 工程#1");
  mkdirSync(folder);
  const file = join(folder, `第1集${extension}`);
  const run = await runExporter(dataHome("a-session"), [
    "timeline",
    "1",
    "--episode",
    "1",
    "--format",
    format,
    ...extra,
    "-o",
    file,
  ]);
  assert.equal(run.status, 0, run.stderr);
  return { folder, file, media: join(folder, "第1集_media"), stderr: run.stderr };
}

/** A PNG's pixels as RGB bytes at `width` × `height`, decoded and scaled by FFmpeg. */
function rgbOf(png, width, height) {
  return tool("ffmpeg", [
    "-v",
    "error",
    "-i",
    png,
    "-vf",
    `scale=${width}:${height}`,
    "-pix_fmt",
    "rgb24",
    "-f",
    "rawvideo",
    "-",
  ]);
}

const pngSize = (png) => {
  const { streams } = JSON.parse(
    tool("ffprobe", ["-v", "error", "-show_streams", "-of", "json", png]),
  );
  return [streams[0].width, streams[0].height];
};

/** Attribute values xmllint finds at `xpath`, in document order. */
function xpathValues(file, xpath) {
  const run = spawnSync("xmllint", ["--xpath", xpath, file], { encoding: "utf8" });
  if (run.status !== 0 && !/XPath set is empty/.test(run.stderr)) throw new Error(run.stderr);
  const text = run.stdout;
  const entities = { lt: "<", gt: ">", amp: "&", quot: '"', apos: "'" };
  return [...text.matchAll(/="([^"]*)"/g)].map((m) =>
    m[1].replace(/&(lt|gt|amp|quot|apos);/g, (_, name) => entities[name]),
  );
}

const seconds = (frames, fps) => frames / fps;

/** An FCPXML time ("63/25s", "3s") in frames at `fps`; NaN when it is no whole frame. */
function fcpFrames(time, fps) {
  const [, num, den = "1"] = /^(\d+)(?:\/(\d+))?s$/.exec(time);
  const frames = (Number(num) * fps) / Number(den);
  return Number.isInteger(frames) ? frames : NaN;
}

/** The clips OpenShot's importer ("xml" or "edl") makes of `file`. */
function openShotImport(kind, file, fps, media) {
  // Debian's python3, where the openshot-qt package put its modules and PyQt5.
  const out = tool(
    "/usr/bin/python3",
    [join(here, "openshot_import.py"), kind, file, String(fps), media],
    {
      encoding: "utf8",
      env: {
        ...process.env,
        HOME: mkdtempSync(join(tmpdir(), "openshot-home-")),
        QT_QPA_PLATFORM: "offscreen",
      },
    },
  );
  return JSON.parse(out.trim().split("\n").at(-1));
}

describe("timeline", () => {
  test("every format writes a still per shot at the frame size, a .srt, and FFmpeg reads the cues", async () => {
    const fps = 25;
    const { folder, file, media, stderr } = await exportTimeline("edl", ".edl", ["--fps", "25"]);
    assert.deepEqual(readdirSync(folder).sort(), ["第1集.edl", "第1集.srt", "第1集_media"]);
    assert.deepEqual(
      readdirSync(media).sort(),
      SHOTS.map((_, i) => stillName(i)),
    );
    for (const png of readdirSync(media)) assert.deepEqual(pngSize(join(media, png)), [1080, 1920]);
    assert.match(stderr, /timeline: shot 5: the image cannot be read/);

    // FFmpeg reads the .srt and writes it out again: the same cues at the same times.
    const srt = tool(
      "ffmpeg",
      ["-v", "error", "-i", file.replace(/\.edl$/, ".srt"), "-f", "srt", "-"],
      { encoding: "utf8" },
    );
    assert.deepEqual(
      readSrt(srt.replace(/\r/g, "")).map((c) => [c.start, c.end, c.text]),
      expectedCues(fps).map((c) => [c.start, c.end, c.text]),
    );
  });

  test("without -o the timeline is named by the drama's title and the episode", async () => {
    const folder = mkdtempSync(join(tmpdir(), "plotloom-timeline-"));
    const args = ["timeline", "1", "--episode", "1", "--format", "mlt"];
    const run = await runExporter(dataHome("a-session"), args, folder);
    assert.equal(run.status, 0, run.stderr);
    const name = "重生之复仇千金-ep1-timeline";
    assert.deepEqual(readdirSync(folder).sort(), [`${name}.mlt`, `${name}.srt`, `${name}_media`]);
    // The stills are named in the timeline by their absolute path in that folder.
    const text = readFileSync(join(folder, `${name}.mlt`), "utf8");
    assert.ok(text.includes(`>${join(folder, `${name}_media`, stillName(0))}</property>`));
  });

  test("a 16:9 picture is fitted into the 9:16 still, not stretched", async () => {
    const { media } = await exportTimeline("otio", ".otio", ["--aspect", "9:16"]);
    const [width, height] = [90, 160];
    const rgb = rgbOf(join(media, "shot-001.png"), width, height);
    const at = (x, y) => [...rgb.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)];
    const red = ([r, g, b]) => r > 180 && g < 80 && b < 80;
    const rows = Array.from({ length: height }, (_, y) => red(at(width / 2, y)));
    // 1080 × 1080·9/16 of 1920 rows: 50.6 of 160, centred.
    const redRows = rows.filter(Boolean).length;
    assert.ok(redRows >= 49 && redRows <= 52, `${redRows} rows of picture`);
    assert.ok(red(at(0, height / 2)) && red(at(width - 1, height / 2)), "as wide as the still");
    const ground = at(width / 2, 5);
    assert.ok(
      ground.every((c) => c < 50),
      `a dark ground above it: ${ground}`,
    );
  });

  test("the still's shape follows --aspect, else the account's 画幅", async () => {
    const cases = [
      { stored: "16:9", args: [], size: [1920, 1080] },
      { stored: "9:16", args: [], size: [1080, 1920] },
      { stored: "", args: [], size: [1080, 1920] },
      {
        stored: "1:1",
        args: [],
        size: [1080, 1920],
        says: /画幅 is neither 9:16 nor 16:9; using 9:16/,
      },
      { stored: "9:16", args: ["--aspect", "16:9"], size: [1920, 1080] },
    ];
    try {
      for (const c of cases) {
        ratio = c.stored;
        const { media, stderr } = await exportTimeline("edl", ".edl", c.args);
        assert.deepEqual(pngSize(join(media, "shot-002.png")), c.size, JSON.stringify(c));
        if (c.says) assert.match(stderr, c.says);
      }
    } finally {
      ratio = "9:16";
    }
  });

  // OpenShot names an XML clip by the clip's name, an EDL clip by the file it reads.
  const OPENSHOT_READS = [
    { label: "Final Cut Pro 7 XML", kind: "xml", format: "xmeml", fps: 25, title: (c) => c.name },
    { label: "EDL", kind: "edl", format: "edl", fps: 30, title: (c) => stillName(c.index) },
  ];
  for (const { label, kind, format, fps, title } of OPENSHOT_READS)
    test(`OpenShot imports the ${label}: clips in order, of the right lengths`, async () => {
      const { file, media } = await exportTimeline(format, `.${kind}`, ["--fps", String(fps)]);
      const clips = openShotImport(kind, file, fps, media);
      assert.deepEqual(
        clips.map((c) => [c.title, c.position, c.start, c.end, c.path]),
        expectedClips(fps).map((c) => [
          title(c),
          seconds(c.start, fps),
          0,
          seconds(c.frames, fps),
          join(media, stillName(c.index)),
        ]),
      );
    });

  test("the Final Cut Pro 7 XML names each still by a percent-encoded file URL", async () => {
    const { file, media } = await exportTimeline("xmeml", ".xml");
    tool("xmllint", ["--noout", file]);
    const urls = [...readFileSync(file, "utf8").matchAll(/<pathurl>([^<]*)<\/pathurl>/g)].map(
      (m) => m[1],
    );
    assert.ok(
      urls.every((url) => /^file:\/\/\/[A-Za-z0-9%/._~-]+$/.test(url)),
      urls[0],
    );
    assert.deepEqual(
      urls.map(fileURLToPath),
      SHOTS.map((_, i) => join(media, stillName(i))),
    );
  });

  test("melt renders the MLT timeline: its picture changes exactly at the cuts and the captions", async () => {
    const fps = 24;
    const { file } = await exportTimeline("mlt", ".mlt", ["--fps", String(fps)]);
    // melt renders at its own default profile (PAL) unless given one: it gets the timeline's
    // own, as Shotcut opens it, read from the file by xmllint; rendered small in that shape.
    // (melt crashes on a profile without a description.)
    const names = [
      "description",
      "width",
      "height",
      "progressive",
      "sample_aspect_num",
      "sample_aspect_den",
    ];
    names.push("display_aspect_num", "display_aspect_den", "frame_rate_num", "frame_rate_den");
    // (melt takes a profile path only without spaces and the like.)
    const profile = join(mkdtempSync(join(tmpdir(), "melt-")), "timeline.profile");
    writeFileSync(
      profile,
      names.map((name) => `${name}=${xpathValues(file, `/mlt/profile/@${name}`)[0]}\n`).join(""),
    );
    assert.match(readFileSync(profile, "utf8"), new RegExp(`^frame_rate_num=${fps}$`, "m"));
    const [width, height] = [90, 160];
    const frames = join(dirname(file), "frames.gray");
    const consumer = ["f=rawvideo", "vcodec=rawvideo", "pix_fmt=gray", `width=${width}`];
    consumer.push(`height=${height}`, "an=1", "real_time=0");
    tool("melt", [
      "-quiet",
      "-profile",
      profile,
      file,
      "-consumer",
      `avformat:${frames}`,
      ...consumer,
    ]);
    const raw = readFileSync(frames);
    const size = width * height;
    const count = raw.length / size;
    const clips = expectedClips(fps);
    const total = clips.at(-1).start + clips.at(-1).frames;
    assert.equal(count, total, "one frame rendered per timeline frame");
    // A still renders the same every frame; the two cards differ only in their text.
    const changes = [];
    for (let f = 1; f < count; f++) {
      let changed = 0;
      for (let i = 0; i < size; i++)
        if (Math.abs(raw[f * size + i] - raw[(f - 1) * size + i]) > 8) changed++;
      if (changed > 0) changes.push(f);
    }
    // The picture changes at each cut and where a caption comes or goes, nowhere else.
    const edges = new Set(clips.slice(1).map((c) => c.start));
    for (const cue of expectedCues(fps))
      for (const f of [cue.from, cue.to]) if (f > 0 && f < total) edges.add(f);
    assert.deepEqual(
      changes,
      [...edges].sort((a, b) => a - b),
    );
    // A caption is white text low on the dark ground below the picture; a shot without one
    // shows only the ground there.
    const lowestQuarter = (f) =>
      raw.subarray(f * size + ((height * 3) / 4) * width, (f + 1) * size);
    const brightest = (f) => Math.max(...lowestQuarter(f));
    assert.ok(brightest(expectedCues(fps)[0].from) > 90, "the first caption is drawn");
    assert.ok(brightest(clips.at(-1).start) < 60, "the last shot has no caption");
    // Not letterboxed: the first still's picture reaches both edges of the rendered frame.
    const row = (height / 2) * width;
    for (const x of [0, width - 1])
      assert.ok(raw[row + x] > 50, `picture at x=${x}: ${raw[row + x]}`);
    tool("xmllint", ["--noout", file]);
  });

  test("FCPXML 1.10 is well-formed and its times are whole frames back to back", async () => {
    const fps = 30;
    const { file, media } = await exportTimeline("fcpxml", ".fcpxml", ["--fps", String(fps)]);
    tool("xmllint", ["--noout", file]);
    assert.deepEqual(xpathValues(file, "/fcpxml/@version"), ["1.10"]);
    const clips = expectedClips(fps);
    const offsets = xpathValues(file, "//spine/video/@offset").map((t) => fcpFrames(t, fps));
    const durations = xpathValues(file, "//spine/video/@duration").map((t) => fcpFrames(t, fps));
    assert.deepEqual(
      offsets,
      clips.map((c) => c.start),
    );
    assert.deepEqual(
      durations,
      clips.map((c) => c.frames),
    );
    assert.deepEqual(
      xpathValues(file, "//spine/video/@name"),
      clips.map((c) => c.name),
    );
    assert.deepEqual(
      xpathValues(file, "//sequence/@duration").map((t) => fcpFrames(t, fps)),
      [clips.at(-1).start + clips.at(-1).frames],
    );
    // Titles sit inside their clip's time, one per spoken line, at the .srt's times.
    const cues = expectedCues(fps);
    const titleStarts = [];
    for (const [i, clip] of clips.entries()) {
      const own = xpathValues(file, `//spine/video[${i + 1}]/title/@offset`).map((t) =>
        fcpFrames(t, fps),
      );
      titleStarts.push(...own.map((offset) => Math.round(((clip.start + offset) * 1000) / fps)));
    }
    assert.deepEqual(
      titleStarts,
      cues.map((c) => c.start),
    );
    assert.deepEqual(
      xpathValues(file, "//spine/video/marker/@note"),
      SHOTS.map((s) => `机位：${s.camera}`),
    );
    const sources = xpathValues(file, "//asset/media-rep/@src").map(fileURLToPath);
    assert.deepEqual(
      sources,
      SHOTS.map((_, i) => join(media, stillName(i))),
    );
    assert.ok(sources.every(existsSync));
  });

  test("OpenTimelineIO JSON: Clip.2 and Marker.2 with frame times and encoded file URLs", async () => {
    const fps = 24;
    const { file, media } = await exportTimeline("otio", ".otio", ["--fps", String(fps)]);
    const timeline = JSON.parse(readFileSync(file, "utf8"));
    assert.equal(timeline.OTIO_SCHEMA, "Timeline.1");
    assert.equal(timeline.name, "重生之复仇千金 第1集 重生");
    const [track] = timeline.tracks.children;
    assert.deepEqual([track.OTIO_SCHEMA, track.kind], ["Track.1", "Video"]);
    const clips = expectedClips(fps);
    assert.deepEqual(
      track.children.map((c) => [
        c.OTIO_SCHEMA,
        c.name,
        c.source_range.duration.rate,
        c.source_range.duration.value,
      ]),
      clips.map((c) => ["Clip.2", c.name, fps, c.frames]),
    );
    assert.deepEqual(
      track.children.map((c) => c.markers.map((m) => [m.OTIO_SCHEMA, m.name, m.comment])),
      SHOTS.map((s) => [["Marker.2", `场景：${s.scene}`, `机位：${s.camera}`]]),
    );
    const references = track.children.map((c) => c.media_references[c.active_media_reference_key]);
    assert.deepEqual(
      references.map((r) => fileURLToPath(r.target_url)),
      SHOTS.map((_, i) => join(media, stillName(i))),
    );
  });
});
