import { splitScreenplay } from "../content/shots.js";
import type { Context } from "../context.js";
import { refuse } from "../errors.js";
import { SCRIPT_PRICE_FEN } from "../money.js";
import { dramaById, ownEpisode } from "../store/reads.js";
import { dramaSeed, type AccountRow } from "../store/rows.js";
import { charge, finishJob, insertScriptJob, insertShots, storeScript } from "../store/writes.js";
import { text, type Body } from "../validate.js";
import { NO_BALANCE, screenplayFor, type Work } from "../work.js";

const MAX_SCRIPT_CHARS = 50_000;

export function getScript(ctx: Context, account: AccountRow, episodeId: number): object {
  return { script: ownEpisode(ctx, account, episodeId).script ?? "" };
}

export function genScript(
  ctx: Context,
  work: Work,
  account: AccountRow,
  episodeId: number,
): object {
  const episode = ownEpisode(ctx, account, episodeId);
  const drama = dramaById(ctx.db, episode.drama_id)!;
  const db = ctx.db;
  const script = db.transaction(() => {
    if (!charge(db, account.id, SCRIPT_PRICE_FEN)) return refuse(NO_BALANCE);
    const written = screenplayFor(ctx, drama, episode);
    storeScript(db, episode.id, written);
    // A queued or running background job for this episode is done by this request.
    const job = db
      .prepare("SELECT id FROM jobs WHERE episode_id = ? AND state IN ('queued', 'running')")
      .get(episode.id) as { id: number } | undefined;
    if (job) {
      finishJob(db, job.id, SCRIPT_PRICE_FEN);
    } else {
      insertScriptJob(db, {
        dramaId: drama.id,
        episodeId: episode.id,
        episodeNo: episode.episode_no,
        costFen: SCRIPT_PRICE_FEN,
      });
    }
    return written;
  })();
  work.pump(drama.id);
  return { script };
}

export function saveScript(
  ctx: Context,
  work: Work,
  account: AccountRow,
  episodeId: number,
  body: Body,
): object {
  const episode = ownEpisode(ctx, account, episodeId);
  const script = text(body.script, {
    max: MAX_SCRIPT_CHARS,
    trim: false,
    message: "剧本不能为空,且不超过 5 万字",
  });
  if (script.trim() === "") return refuse("剧本不能为空,且不超过 5 万字");
  ctx.db.transaction(() => {
    storeScript(ctx.db, episode.id, script);
    // The user's own text wins over a screenplay still waiting to be written.
    ctx.db
      .prepare("DELETE FROM jobs WHERE episode_id = ? AND state IN ('queued', 'running')")
      .run(episode.id);
  })();
  work.pump(episode.drama_id);
  return {};
}

export function splitToShots(ctx: Context, account: AccountRow, episodeId: number): object {
  const episode = ownEpisode(ctx, account, episodeId);
  if (!episode.script?.trim()) return refuse("本集还没有剧本,请先生成剧本");
  const drama = dramaById(ctx.db, episode.drama_id)!;
  const drafts = splitScreenplay(episode.script, dramaSeed(drama).cast, drama.seed ^ episode.id);
  if (drafts.length === 0) return refuse("剧本里没有可切分的台词、旁白或动作");
  ctx.db.transaction(() => {
    ctx.db.prepare("DELETE FROM shots WHERE episode_id = ?").run(episode.id);
    insertShots(ctx.db, episode.id, drafts);
  })();
  return { count: drafts.length };
}
