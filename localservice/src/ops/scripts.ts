import { writeScreenplay } from "../content/screenplay.js";
import { splitScreenplay } from "../content/shots.js";
import type { Context } from "../context.js";
import { MSG, refuse } from "../errors.js";
import { SCRIPT_PRICE_FEN } from "../money.js";
import { charge } from "../store/balances.js";
import { dramaById } from "../store/dramas.js";
import { episodeById, setEpisodeStatus, storeScript } from "../store/episodes.js";
import {
  doneScriptJobs,
  dropOpenScriptJobs,
  failJob,
  finishJob,
  insertScriptJob,
  openScriptJob,
} from "../store/jobs.js";
import {
  dramaSeed,
  type AccountRow,
  type DramaRow,
  type EpisodeRow,
  type JobRow,
} from "../store/rows.js";
import { replaceShots } from "../store/shots.js";
import { text, type Body } from "../validate.js";
import type { Work } from "../work.js";
import { ownEpisode } from "./owned.js";

const MAX_SCRIPT_CHARS = 50_000;

/** The episode's screenplay; each rewrite of the same episode comes out different. */
function screenplayFor(ctx: Context, drama: DramaRow, episode: EpisodeRow): string {
  const rewrites = doneScriptJobs(ctx.db, episode.id);
  return writeScreenplay(dramaSeed(drama), episode.episode_no, episode.synopsis, rewrites);
}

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
    if (!charge(db, account.id, SCRIPT_PRICE_FEN)) return refuse(MSG.noBalance);
    const written = screenplayFor(ctx, drama, episode);
    storeScript(db, episode.id, written);
    // A queued or running background job for this episode is done by this request.
    const job = openScriptJob(db, episode.id);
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

/**
 * Background: a queued screenplay is written and paid for in one transaction;
 * one the balance cannot pay for ends failed.
 */
export function writeQueuedScript(ctx: Context, job: JobRow): void {
  if (job.episode_id === null) return;
  const db = ctx.db;
  const drama = dramaById(db, job.drama_id)!;
  db.transaction(() => {
    const episode = episodeById(db, job.episode_id!);
    if (!episode) return;
    if (!charge(db, drama.account_id, SCRIPT_PRICE_FEN)) {
      failJob(db, job.id, MSG.noBalance);
      setEpisodeStatus(db, episode.id, "failed");
      return;
    }
    storeScript(db, episode.id, screenplayFor(ctx, drama, episode));
    finishJob(db, job.id, SCRIPT_PRICE_FEN);
  })();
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
    dropOpenScriptJobs(ctx.db, episode.id);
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
  ctx.db.transaction(() => replaceShots(ctx.db, episode.id, drafts))();
  return { count: drafts.length };
}
