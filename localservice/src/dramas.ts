import { balanceFen, type Account } from "./accounts.js";
import { eraOf, makeCast } from "./content/cast.js";
import { hash } from "./content/random.js";
import { episodeSynopsis, episodeTitle, suggestSynopsis } from "./content/screenplay.js";
import { splitScreenplay, type ShotDraft } from "./content/shots.js";
import { personEntries } from "./content/world.js";
import type { Context } from "./context.js";
import { refuse } from "./errors.js";
import { IMAGE_PRICE_FEN, PORTRAIT_PRICE_FEN, SCRIPT_PRICE_FEN } from "./money.js";
import {
  characterRecord,
  dramaListItem,
  dramaRecord,
  dramaSeed,
  mediaUrl,
  ownCharacter,
  ownDrama,
  ownEpisode,
  ownShot,
  type CharacterRow,
  type DramaRow,
  type EpisodeRow,
  type ShotRow,
} from "./records.js";
import { finite, integer, optional, text, type Body } from "./validate.js";
import { charge, NO_BALANCE, newRun, screenplayFor, type Work } from "./work.js";

export const DEFAULT_EPISODE_COUNT = 6;
export const DEFAULT_DURATION_SEC = 90;
/** Screenplays written on creation; later episodes wait ("pending") for the user. */
export const AUTO_WRITTEN_EPISODES = 6;
const MAX_EPISODES = 200;
const MAX_SCRIPT_CHARS = 50_000;

export interface Dramas {
  list(account: Account, baseUrl: string): object;
  get(account: Account, id: number, baseUrl: string): object;
  create(account: Account, body: Body): object;
  addEpisode(account: Account, id: number, body: Body): object;
  suggestEpisode(account: Account, id: number): object;
  getScript(account: Account, episodeId: number): object;
  genScript(account: Account, episodeId: number): object;
  saveScript(account: Account, episodeId: number, body: Body): object;
  splitToShots(account: Account, episodeId: number): object;
  genImage(account: Account, shotId: number): object;
  imageStatus(account: Account, shotId: number, baseUrl: string): object;
  genAllImages(account: Account, id: number): object;
  characters(account: Account, id: number, baseUrl: string): object;
  genCharacters(account: Account, id: number, baseUrl: string): object;
  genCharImage(account: Account, characterId: number): object;
  charImageStatus(account: Account, characterId: number, baseUrl: string): object;
}

function readGenres(value: unknown): string[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value) || value.length > 8) return refuse("题材最多 8 个");
  return value
    .map((item) => text(item, { max: 12, message: "每个题材最多 12 个字" }))
    .filter((item) => item !== "");
}

export interface NewDrama {
  title: string;
  logline: string;
  genres: string[];
  tone: string | null;
  episodeCount: number;
  durationSec: number;
}

/** Stores a drama with its seed and cast (both derived from its id and title). */
export function insertDrama(ctx: Context, accountId: number, fields: NewDrama): DramaRow {
  const db = ctx.db;
  const info = db
    .prepare(
      `INSERT INTO dramas (account_id, title, logline, genre_json, tone, episode_count, duration_sec,
         seed, cast_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, '[]', ?)`,
    )
    .run(
      accountId,
      fields.title,
      fields.logline,
      JSON.stringify(fields.genres),
      fields.tone,
      fields.episodeCount,
      fields.durationSec,
      ctx.clock(),
    );
  const id = Number(info.lastInsertRowid);
  const seed = hash(`${id} ${fields.title}`);
  const cast = makeCast(seed, eraOf(fields.genres, fields.logline));
  db.prepare("UPDATE dramas SET seed = ?, cast_json = ? WHERE id = ?").run(
    seed,
    JSON.stringify(cast),
    id,
  );
  return db.prepare("SELECT * FROM dramas WHERE id = ?").get(id) as DramaRow;
}

/** Storyboard shots without images, numbered as drafted. */
export function insertShots(ctx: Context, episodeId: number, drafts: ShotDraft[]): void {
  const insert = ctx.db.prepare(
    `INSERT INTO shots (episode_id, shot_no, scene, dialogue, visual_prompt, camera, duration_sec, status)
     VALUES (?, ?, ?, ?, ?, ?, ?, 'draft')`,
  );
  for (const d of drafts) {
    insert.run(
      episodeId,
      d.shot_no,
      d.scene,
      d.dialogue,
      d.visual_prompt,
      d.camera,
      d.duration_sec,
    );
  }
}

export function createDramas(ctx: Context, work: Work): Dramas {
  const db = ctx.db;

  const insertEpisode = (drama: DramaRow, no: number, synopsis: string, queued: boolean) => {
    const info = db
      .prepare(
        "INSERT INTO episodes (drama_id, episode_no, title, synopsis, status) VALUES (?, ?, ?, ?, ?)",
      )
      .run(
        drama.id,
        no,
        episodeTitle(dramaSeed(drama), no),
        synopsis,
        queued ? "queued" : "pending",
      );
    const episodeId = Number(info.lastInsertRowid);
    if (queued) {
      db.prepare(
        "INSERT INTO jobs (drama_id, episode_id, kind, title, state) VALUES (?, ?, 'script', ?, 'queued')",
      ).run(drama.id, episodeId, `第${no}集 剧本`);
    }
  };

  const activeJob = (episodeId: number) =>
    db
      .prepare("SELECT id FROM jobs WHERE episode_id = ? AND state IN ('queued', 'running')")
      .get(episodeId) as { id: number } | undefined;

  const dramaOfEpisode = (episode: EpisodeRow) =>
    db.prepare("SELECT * FROM dramas WHERE id = ?").get(episode.drama_id) as DramaRow;

  /** Starts one shot's image unless it is already being drawn; false when one was running. */
  const startShot = (shot: ShotRow): boolean => {
    if (shot.image_state === "generating") return false;
    const run = newRun();
    db.prepare(
      "UPDATE shots SET image_state = 'generating', image_run = ?, status = 'generating' WHERE id = ?",
    ).run(run, shot.id);
    work.scheduleShotImage(shot.id, run);
    return true;
  };

  const characterList = (dramaId: number, baseUrl: string) =>
    (
      db
        .prepare("SELECT * FROM characters WHERE drama_id = ? ORDER BY id")
        .all(dramaId) as CharacterRow[]
    ).map((row) => characterRecord(row, baseUrl));

  const imageAnswer = (state: string, path: string | null, baseUrl: string) => ({
    status: state,
    image: state === "done" ? mediaUrl(baseUrl, path) : undefined,
  });

  return {
    list(account, baseUrl) {
      const rows = db
        .prepare("SELECT * FROM dramas WHERE account_id = ? ORDER BY id DESC")
        .all(account.id) as DramaRow[];
      return { dramas: rows.map((row) => dramaListItem(ctx, row, baseUrl)) };
    },

    get(account, id, baseUrl) {
      return { drama: dramaRecord(ctx, ownDrama(ctx, account, id), baseUrl) };
    },

    create(account, body) {
      const title = text(body.title, {
        max: 40,
        message: "请填写剧名和一句话故事",
        tooLong: "剧名最多 40 个字",
      });
      const logline = text(body.logline, {
        max: 300,
        message: "请填写剧名和一句话故事",
        tooLong: "一句话故事最多 300 个字",
      });
      const genres = readGenres(body.genre);
      const tone = optional(body.tone, (v) => text(v, { max: 20, message: "基调最多 20 个字" }));
      const episodeCount =
        optional(body.episode_count, (v) => integer(v, 1, 100, "集数需为 1 到 100 的整数")) ??
        DEFAULT_EPISODE_COUNT;
      const durationSec = Math.round(
        optional(body.duration_sec, (v) =>
          finite(v, 10, 3600, "每集时长需在 10 秒到 60 分钟之间"),
        ) ?? DEFAULT_DURATION_SEC,
      );
      const dramaId = db.transaction(() => {
        const drama = insertDrama(ctx, account.id, {
          title,
          logline,
          genres,
          tone: tone ?? null,
          episodeCount,
          durationSec,
        });
        db.prepare(
          "INSERT INTO jobs (drama_id, kind, title, state) VALUES (?, 'world', '世界观设定', 'queued')",
        ).run(drama.id);
        for (let no = 1; no <= episodeCount; no++) {
          insertEpisode(
            drama,
            no,
            episodeSynopsis(dramaSeed(drama), no),
            no <= AUTO_WRITTEN_EPISODES,
          );
        }
        return drama.id;
      })();
      work.pump(dramaId);
      work.scheduleCover(dramaId);
      return { drama_id: dramaId };
    },

    addEpisode(account, id, body) {
      const drama = ownDrama(ctx, account, id);
      const synopsis = text(body.synopsis, {
        max: 300,
        message: "请用一句话写下这一集的剧情",
        tooLong: "剧情最多 300 个字",
      });
      const { last, count } = db
        .prepare(
          "SELECT MAX(episode_no) AS last, COUNT(*) AS count FROM episodes WHERE drama_id = ?",
        )
        .get(drama.id) as { last: number | null; count: number };
      if (count >= MAX_EPISODES) return refuse(`每部短剧最多 ${MAX_EPISODES} 集`);
      db.transaction(() => insertEpisode(drama, (last ?? 0) + 1, synopsis, true))();
      work.pump(drama.id);
      return { episode_no: (last ?? 0) + 1 };
    },

    suggestEpisode(account, id) {
      const drama = ownDrama(ctx, account, id);
      const { last } = db
        .prepare("SELECT MAX(episode_no) AS last FROM episodes WHERE drama_id = ?")
        .get(drama.id) as { last: number | null };
      return { synopsis: suggestSynopsis(dramaSeed(drama), last ?? 0) };
    },

    getScript(account, episodeId) {
      return { script: ownEpisode(ctx, account, episodeId).script ?? "" };
    },

    genScript(account, episodeId) {
      const episode = ownEpisode(ctx, account, episodeId);
      const drama = dramaOfEpisode(episode);
      const script = db.transaction(() => {
        if (!charge(ctx, account.id, SCRIPT_PRICE_FEN)) return refuse(NO_BALANCE);
        const written = screenplayFor(ctx, drama, episode);
        db.prepare("UPDATE episodes SET script = ?, status = 'review' WHERE id = ?").run(
          written,
          episode.id,
        );
        // A queued or running background job for this episode is done by this request.
        const job = activeJob(episode.id);
        if (job) {
          db.prepare("UPDATE jobs SET state = 'done', cost_fen = ? WHERE id = ?").run(
            SCRIPT_PRICE_FEN,
            job.id,
          );
        } else {
          db.prepare(
            "INSERT INTO jobs (drama_id, episode_id, kind, title, state, cost_fen) VALUES (?, ?, 'script', ?, 'done', ?)",
          ).run(drama.id, episode.id, `第${episode.episode_no}集 剧本`, SCRIPT_PRICE_FEN);
        }
        return written;
      })();
      work.pump(drama.id);
      return { script };
    },

    saveScript(account, episodeId, body) {
      const episode = ownEpisode(ctx, account, episodeId);
      const script = text(body.script, {
        max: MAX_SCRIPT_CHARS,
        trim: false,
        message: "剧本不能为空,且不超过 5 万字",
      });
      if (script.trim() === "") return refuse("剧本不能为空,且不超过 5 万字");
      db.transaction(() => {
        db.prepare("UPDATE episodes SET script = ?, status = 'review' WHERE id = ?").run(
          script,
          episode.id,
        );
        // The user's own text wins over a screenplay still waiting to be written.
        db.prepare("DELETE FROM jobs WHERE episode_id = ? AND state IN ('queued', 'running')").run(
          episode.id,
        );
      })();
      work.pump(episode.drama_id);
      return {};
    },

    splitToShots(account, episodeId) {
      const episode = ownEpisode(ctx, account, episodeId);
      if (!episode.script?.trim()) return refuse("本集还没有剧本,请先生成剧本");
      const drama = dramaOfEpisode(episode);
      const drafts = splitScreenplay(
        episode.script,
        dramaSeed(drama).cast,
        drama.seed ^ episode.id,
      );
      if (drafts.length === 0) return refuse("剧本里没有可切分的台词、旁白或动作");
      db.transaction(() => {
        db.prepare("DELETE FROM shots WHERE episode_id = ?").run(episode.id);
        insertShots(ctx, episode.id, drafts);
      })();
      return { count: drafts.length };
    },

    genImage(account, shotId) {
      const shot = ownShot(ctx, account, shotId);
      if (shot.image_state === "generating") return { status: "generating" };
      // Checked again when the image is finished; only then is it paid.
      if (balanceFen(ctx, account.id) < IMAGE_PRICE_FEN) return refuse(NO_BALANCE);
      startShot(shot);
      return { status: "generating" };
    },

    imageStatus(account, shotId, baseUrl) {
      const shot = ownShot(ctx, account, shotId);
      return imageAnswer(shot.image_state, shot.image_path, baseUrl);
    },

    genAllImages(account, id) {
      const drama = ownDrama(ctx, account, id);
      const lacking = db
        .prepare(
          `SELECT s.* FROM shots s JOIN episodes e ON e.id = s.episode_id
           WHERE e.drama_id = ? AND s.image_state != 'done' ORDER BY e.episode_no, e.id, s.shot_no, s.id`,
        )
        .all(drama.id) as ShotRow[];
      if (lacking.length === 0) return { count: 0, shot_ids: [] };
      // Start only what the balance can pay for, counting images already being drawn.
      const { drawing } = db
        .prepare(
          `SELECT (SELECT COUNT(*) FROM shots s JOIN episodes e ON e.id = s.episode_id JOIN dramas d ON d.id = e.drama_id
                   WHERE d.account_id = ? AND s.image_state = 'generating')
                + (SELECT COUNT(*) FROM characters c JOIN dramas d ON d.id = c.drama_id
                   WHERE d.account_id = ? AND c.image_state = 'generating') AS drawing`,
        )
        .get(account.id, account.id) as { drawing: number };
      let affordable = Math.floor(balanceFen(ctx, account.id) / IMAGE_PRICE_FEN) - drawing;
      const shotIds: number[] = [];
      for (const shot of lacking) {
        if (shot.image_state === "generating") {
          shotIds.push(shot.id);
        } else if (affordable > 0) {
          startShot(shot);
          affordable -= 1;
          shotIds.push(shot.id);
        }
      }
      if (shotIds.length === 0) return refuse(NO_BALANCE);
      return { count: shotIds.length, shot_ids: shotIds };
    },

    characters(account, id, baseUrl) {
      const drama = ownDrama(ctx, account, id);
      return { characters: characterList(drama.id, baseUrl) };
    },

    genCharacters(account, id, baseUrl) {
      const drama = ownDrama(ctx, account, id);
      const existing = characterList(drama.id, baseUrl);
      if (existing.length > 0) return { characters: existing };
      if (!drama.style_prompt) return refuse("世界观还在生成中,请稍后再试");
      const entries = personEntries(drama.style_prompt);
      if (entries.length === 0) return refuse("世界观里没有找到人物");
      db.transaction(() => {
        const insert = db.prepare(
          "INSERT INTO characters (drama_id, name, role_type, age, appearance_prompt, voice) VALUES (?, ?, ?, ?, ?, ?)",
        );
        for (const entry of entries) {
          const ageText = entry.meta.find((m) => /\d+\s*岁/.test(m));
          const role = entry.meta.find((m) => m !== ageText) ?? "角色";
          const field = (label: string) =>
            entry.description
              .find((line) => line.startsWith(label))
              ?.slice(label.length)
              .replace(/。$/, "");
          insert.run(
            drama.id,
            entry.name,
            role,
            ageText ? Number(/\d+/.exec(ageText)![0]) : null,
            field("外形：") ?? entry.description.join(" "),
            field("声线：") ?? "未指定",
          );
        }
      })();
      return { characters: characterList(drama.id, baseUrl) };
    },

    genCharImage(account, characterId) {
      const character = ownCharacter(ctx, account, characterId);
      if (character.image_state === "generating") return { status: "generating" };
      if (balanceFen(ctx, account.id) < PORTRAIT_PRICE_FEN) return refuse(NO_BALANCE);
      const run = newRun();
      db.prepare(
        "UPDATE characters SET image_state = 'generating', image_run = ? WHERE id = ?",
      ).run(run, character.id);
      work.schedulePortrait(character.id, run);
      return { status: "generating" };
    },

    charImageStatus(account, characterId, baseUrl) {
      const character = ownCharacter(ctx, account, characterId);
      return imageAnswer(character.image_state, character.image_path, baseUrl);
    },
  };
}
