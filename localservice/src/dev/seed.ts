import { coverSvg } from "../content/svg.js";
import { episodeSynopsis, episodeTitle, writeScreenplay } from "../content/screenplay.js";
import { splitScreenplay, type ShotDraft } from "../content/shots.js";
import { worldDocument } from "../content/world.js";
import type { Context } from "../context.js";
import { refuse } from "../errors.js";
import { addDrama, DEFAULT_DURATION_SEC } from "../ops/dramas.js";
import { accountByEmail } from "../store/accounts.js";
import { storeCover, storeWorld } from "../store/dramas.js";
import { insertEpisode } from "../store/episodes.js";
import { storeMedia } from "../store/media.js";
import { dramaSeed } from "../store/rows.js";
import { insertShots } from "../store/shots.js";
import { email as readEmail, integer, type Body } from "../validate.js";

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
  const account = accountByEmail(ctx.db, email);
  if (!account) return refuse("该邮箱尚未注册");
  if (!account.verified) return refuse("邮箱尚未验证,请先完成验证");
  const db = ctx.db;
  const id = db.transaction(() => {
    const drama = addDrama(ctx, account.id, {
      title: `样例短剧 ${episodes}集×${shotsPerEpisode}镜`,
      logline: "被害死的豪门千金重生回三年前,这次她要让所有害她的人付出代价",
      genres: ["复仇", "重生"],
      tone: null,
      episodeCount: episodes,
      durationSec: DEFAULT_DURATION_SEC,
    });
    const seed = dramaSeed(drama);
    storeWorld(db, drama.id, worldDocument(seed));
    const cover = coverSvg(`${drama.id} ${drama.title}`, drama.title, seed.genres);
    storeCover(db, drama.id, storeMedia(db, "covers", drama.id, cover));
    for (let no = 1; no <= episodes; no++) {
      const synopsis = episodeSynopsis(seed, no);
      const script = writeScreenplay(seed, no, synopsis);
      const episodeId = insertEpisode(db, {
        dramaId: drama.id,
        episodeNo: no,
        title: episodeTitle(seed, no),
        synopsis,
        status: "review",
        script,
      });
      const drafts = splitScreenplay(script, seed.cast, drama.seed ^ episodeId);
      insertShots(db, episodeId, shotsOf(drafts, shotsPerEpisode));
    }
    return drama.id;
  })();
  return { id };
}
