// Screenplays between plotloom-export and other screenplay tools: the Final Draft file as
// 'afterwriting's importer reads it, and screenplays imported from Fountain, Final Draft and
// plain text into the local service, running at its real pace so that the service's own
// screenplays are still waiting to be written while the import stores its text.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { runExporter } from "./exporter.mjs";
import { afterwritingFdxToFountain, awParserTokens } from "./readers.mjs";
import { FIXTURE, fountainTokens } from "./screenplay-fixture.mjs";
import {
  balance,
  createDrama,
  dataHome,
  getDrama,
  getScript,
  listDramas,
  saveScript,
  signUp,
  startService,
} from "./service.mjs";

const TITLE = "重生之复仇千金";
const LOGLINE = "被继母害死的林家大小姐重生回到订婚宴前夜，这一次她要亲手拿回一切。";
const SECOND = ["第1场 宴会厅 夜 内", "顾沉：走。", "（二人离去）", "旁白：风起了。"];

let token;
let home;
let source; // the drama every import starts from: { id, episodes: [{ title, script }] }
const stopService = [];

before(async () => {
  const service = startService({ speed: 1 });
  stopService.push(service.stop);
  await service.ready;
  token = await signUp("interchange@example.com", "secret-123");
  home = dataHome(token);
  const id = await createDrama(token, { title: TITLE, logline: LOGLINE, episode_count: 2 });
  const drama = await getDrama(token, id);
  const scripts = [FIXTURE.map(([line]) => line).join("\n"), SECOND.join("\n")];
  for (const [i, episode] of drama.episodes.entries())
    await saveScript(token, episode.id, scripts[i]);
  source = { id, episodes: drama.episodes.map((e, i) => ({ title: e.title, script: scripts[i] })) };
});

after(async () => {
  for (const stop of stopService) await stop();
});

const workFolder = () => mkdtempSync(join(tmpdir(), "plotloom-interchange-"));

async function exported(id, format) {
  const run = await runExporter(home, ["screenplay", id, "--format", format]);
  assert.equal(run.status, 0, run.stderr);
  return run.stdout.toString("utf8");
}

/** Imports `files` with --yes; answers the new drama's id. */
async function imported(files, extra = []) {
  const run = await runExporter(home, ["import", ...files, "--yes", ...extra]);
  assert.equal(run.status, 0, run.stderr);
  const [id, title, episodes] = run.stdout.toString("utf8").trimEnd().split("\t");
  assert.ok(id, run.stdout.toString("utf8"));
  return { id, title, episodes: Number(episodes), stderr: run.stderr };
}

// Episode titles are the service's own (no operation names them), so an export's episode
// headings are left out where two dramas' exports are compared.
const withoutHeadings = {
  fountain: (text) => text.replace(/^# .*$/gm, "#"),
  fdx: (text) => text.replace(/<Paragraph Type="New Act"><Text>.*<\/Text><\/Paragraph>/g, "NA"),
};

describe("Final Draft", () => {
  test("'afterwriting's importer reads every paragraph of our .fdx as its kind", async () => {
    const fountain = afterwritingFdxToFountain(await exported(source.id, "fdx"));
    // The importer writes action as a plain paragraph, which its parser takes for a shot when
    // it has no lower-case letters, as any Chinese line: the same element of a screenplay.
    const tokens = awParserTokens(fountain).map(([kind, text]) => [
      kind === "shot" ? "action" : kind,
      text,
    ]);
    const expected = [["title", TITLE]];
    const lines = [
      FIXTURE.map(([, line]) => line).filter(Boolean),
      [
        { kind: "scene", text: SECOND[0] },
        { kind: "dialogue", name: "顾沉", text: "走。" },
        { kind: "action", text: "二人离去" },
        { kind: "narration", text: "风起了。" },
      ],
    ];
    source.episodes.forEach((episode, i) => {
      expected.push(["action", episode.title]);
      for (const line of lines[i])
        // The importer writes cues in capitals, as Final Draft shows them.
        expected.push(
          ...fountainTokens(line).map(([k, t]) => [k, k === "character" ? t.toUpperCase() : t]),
        );
    });
    assert.deepEqual(tokens, expected);
  });
});

describe("import", () => {
  test("Fountain, Final Draft and plain text come back as the same export, nothing charged", async () => {
    const folder = workFolder();
    const before = await balance(token);
    for (const format of ["fountain", "fdx"]) {
      const original = await exported(source.id, format);
      const file = join(folder, `drama.${format}`);
      writeFileSync(file, original);
      const drama = await imported([file]);
      assert.equal(drama.title, TITLE);
      assert.equal(drama.episodes, 2);
      assert.equal(
        withoutHeadings[format](await exported(drama.id, format)),
        withoutHeadings[format](original),
        format,
      );
    }
    // Plain text, one file per episode: each episode's text is stored as it was written.
    const files = source.episodes.map((episode, i) => {
      const file = join(folder, `ep${i + 1}.txt`);
      writeFileSync(file, `# ${episode.title}\n${episode.script}\n`);
      return file;
    });
    const drama = await imported(files, ["--title", TITLE, "--logline", LOGLINE]);
    const record = await getDrama(token, drama.id);
    assert.equal(record.episodes.length, 2);
    for (const [i, episode] of record.episodes.entries())
      assert.equal(await getScript(token, episode.id), source.episodes[i].script);
    assert.equal(
      withoutHeadings.fountain(await exported(drama.id, "fountain")),
      withoutHeadings.fountain(await exported(source.id, "fountain")),
    );
    assert.equal(await balance(token), before, "the service wrote none of the imported episodes");
    assert.match(drama.stderr, new RegExp(`balance ¥${before.toFixed(2)} → ¥${before.toFixed(2)}`));
  });

  test("the service's limits are refused before anything is asked or created", async () => {
    const folder = workFolder();
    const episode = (n, text = "林晚：走。") => `# 第${n}集\n${text}\n`;
    const many = (count) => Array.from({ length: count }, (_, i) => episode(i + 1)).join("");
    const cases = [
      [many(1), ["--title", "剧".repeat(41)], /剧名最多 40 个字，现在有 41 个字/],
      [many(1), ["--logline", "故".repeat(301)], /一句话故事最多 300 个字/],
      [many(101), [], /每部短剧最多 100 集，文件里有 101 集/],
      [
        episode(1, "字".repeat(50001)),
        [],
        /第 1 集（第1集）有 50001 个字，每集剧本最多 50000 个字/,
      ],
      [episode(1) + episode(2, ""), [], /第 2 集（第2集）没有剧本内容/],
    ];
    const dramas = (await listDramas(token)).length;
    for (const [content, extra, reason] of cases) {
      const file = join(folder, "drama.txt");
      writeFileSync(file, content);
      const logline = extra.includes("--logline") ? [] : ["--logline", "她回来了。"];
      const args = ["import", file, "--yes", ...logline, ...extra];
      for (const session of [home, dataHome(null)]) {
        const run = await runExporter(session, args);
        assert.equal(run.status, 1, run.stderr);
        assert.match(run.stderr, reason);
        assert.doesNotMatch(run.stderr, /not signed in/, "the limits come before the session");
      }
    }
    assert.equal((await listDramas(token)).length, dramas);
  });

  test("it says what the service writes by itself and goes ahead only when told", async () => {
    const folder = workFolder();
    const file = join(folder, "夜.txt");
    writeFileSync(file, "# 第1集\n林晚：走。\n");
    const dramas = (await listDramas(token)).length;
    const args = ["import", file, "--logline", "她回来了。"];
    const refusals = [
      [undefined, /没有收到确认.*--yes/],
      ["n\n", /已取消，什么也没有创建/],
    ];
    for (const [input, reason] of refusals) {
      const run = await runExporter(home, args, undefined, input);
      assert.equal(run.status, 1, run.stderr);
      for (const piece of ["《夜》，共 1 集", "世界观", "角色", "封面", "收费", "当前余额"])
        assert.ok(run.stderr.includes(piece), `${piece} in ${run.stderr}`);
      assert.match(run.stderr, reason);
      assert.equal((await listDramas(token)).length, dramas);
    }
    const run = await runExporter(home, args, undefined, "y\n");
    assert.equal(run.status, 0, run.stderr);
    assert.equal((await listDramas(token)).length, dramas + 1);
    const [id] = run.stdout.toString("utf8").split("\t");
    assert.equal((await getDrama(token, id)).title, "夜", "the file's name stands in for a title");
  });
});
