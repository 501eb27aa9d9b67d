import { coverSvg } from "../content/svg.js";
import { episodeSynopsis, episodeTitle, writeScreenplay } from "../content/screenplay.js";
import { splitScreenplay, type ShotDraft } from "../content/shots.js";
import { worldDocument } from "../content/world.js";
import type { Context } from "../context.js";
import { DEFAULT_DURATION_SEC, insertDrama, insertShots } from "../dramas.js";
import { refuse } from "../errors.js";
import { dramaSeed } from "../records.js";
import { email as readEmail, integer, type Body } from "../validate.js";
import { storeMedia } from "../work.js";

const MAX_SEED_EPISODES = 200;
const MAX_SEED_SHOTS = 500;

/** `count` shots cut from the screenplay, its lines repeated when it has fewer. */
function shotsOf(drafts: ShotDraft[], count: number): ShotDraft[] {
  return Array.from({ length: drafts.length === 0 ? 0 : count }, (_, i) => ({
    ...drafts[i % drafts.length]!,
    shot_no: i + 1,
  }));
}

/**
 * Development set-up for large workspaces: a finished drama written at once
 * (world document, cover, every screenplay, image-less shots), with no job
 * running and nothing charged.
 */
export function seedDrama(ctx: Context, body: Body): object {
  const email = readEmail(body.email);
  const episodes = integer(
    body.episodes,
    1,
    MAX_SEED_EPISODES,
    `episodes 需为 1 到 ${MAX_SEED_EPISODES} 的整数`,
  );
  const shotsPerEpisode = integer(
    body.shotsPerEpisode,
    0,
    MAX_SEED_SHOTS,
    `shotsPerEpisode 需为 0 到 ${MAX_SEED_SHOTS} 的整数`,
  );
  const account = ctx.db.prepare("SELECT id, verified FROM accounts WHERE email = ?").get(email) as
    { id: number; verified: number } | undefined;
  if (!account) return refuse("该邮箱尚未注册");
  if (!account.verified) return refuse("邮箱尚未验证,请先完成验证");
  const db = ctx.db;
  const id = db.transaction(() => {
    const drama = insertDrama(ctx, account.id, {
      title: `样例短剧 ${episodes}集×${shotsPerEpisode}镜`,
      logline: "被害死的豪门千金重生回三年前,这次她要让所有害她的人付出代价",
      genres: ["复仇", "重生"],
      tone: null,
      episodeCount: episodes,
      durationSec: DEFAULT_DURATION_SEC,
    });
    const seed = dramaSeed(drama);
    const cover = storeMedia(
      ctx,
      "covers",
      drama.id,
      coverSvg(`${drama.id} ${drama.title}`, drama.title, seed.genres),
    );
    db.prepare(
      "UPDATE dramas SET style_prompt = ?, cover_path = ?, cover_pending = 0 WHERE id = ?",
    ).run(worldDocument(seed), cover, drama.id);
    const insertEpisode = db.prepare(
      "INSERT INTO episodes (drama_id, episode_no, title, synopsis, status, script) VALUES (?, ?, ?, ?, 'review', ?)",
    );
    for (let no = 1; no <= episodes; no++) {
      const synopsis = episodeSynopsis(seed, no);
      const script = writeScreenplay(seed, no, synopsis);
      const info = insertEpisode.run(drama.id, no, episodeTitle(seed, no), synopsis, script);
      const episodeId = Number(info.lastInsertRowid);
      const drafts = splitScreenplay(script, seed.cast, drama.seed ^ episodeId);
      insertShots(ctx, episodeId, shotsOf(drafts, shotsPerEpisode));
    }
    return drama.id;
  })();
  return { id };
}
