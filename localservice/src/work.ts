import { coverSvg, portraitSvg, shotSvg } from "./content/svg.js";
import { writeScreenplay } from "./content/screenplay.js";
import { worldDocument } from "./content/world.js";
import { hash, Random } from "./content/random.js";
import type { Context } from "./context.js";
import { IMAGE_PRICE_FEN, PORTRAIT_PRICE_FEN, SCRIPT_PRICE_FEN } from "./money.js";
import { dramaById, episodeById } from "./store/reads.js";
import {
  dramaSeed,
  type CharacterRow,
  type DramaRow,
  type EpisodeRow,
  type JobRow,
  type ShotRow,
} from "./store/rows.js";
import {
  charge,
  finishJob,
  setEpisodeStatus,
  storeCover,
  storeMedia,
  storeScript,
  storeWorld,
} from "./store/writes.js";

// Simulated durations at speed 1, in milliseconds.
export const DURATIONS = {
  world: [2500, 3500],
  script: [3000, 5000],
  cover: [9000, 11000],
  image: [6000, 10000],
  portrait: [6000, 10000],
} as const;

export const NO_BALANCE = "余额不足";

const duration = (kind: keyof typeof DURATIONS, key: string): number => {
  const [min, max] = DURATIONS[kind];
  return new Random(hash(key)).int(min, max);
};

/** How one kind of image is found, drawn, stored and paid for. */
interface ImageWork<Row> {
  key: "shot" | "portrait";
  /** The row with the `account_id` that pays. */
  select: string;
  failed: string;
  /** Takes the stored image's path, then the id. */
  done: string;
  folder: string;
  price: number;
  draw: (row: Row) => string;
}

/**
 * The background work of the service. Every piece of work is a state in the
 * database plus a timer; a timer that fires on a state that has moved on (a
 * reset, a re-split, a screenplay written meanwhile) does nothing, and after a
 * restart `resume` starts timers again for whatever was unfinished.
 */
export class Work {
  constructor(private readonly ctx: Context) {}

  /** Starts the drama's next queued job unless one is running: one at a time per drama. */
  pump(dramaId: number): void {
    const db = this.ctx.db;
    const busy = db
      .prepare("SELECT 1 FROM jobs WHERE drama_id = ? AND state = 'running'")
      .get(dramaId);
    if (busy) return;
    const job = db
      .prepare("SELECT * FROM jobs WHERE drama_id = ? AND state = 'queued' ORDER BY id LIMIT 1")
      .get(dramaId) as JobRow | undefined;
    if (!job) return;
    db.prepare("UPDATE jobs SET state = 'running' WHERE id = ?").run(job.id);
    if (job.episode_id !== null) {
      setEpisodeStatus(db, job.episode_id, "generating");
    }
    const ms = duration(job.kind === "world" ? "world" : "script", `job ${job.id}`);
    this.ctx.scheduler.after(ms, () => this.finishJob(job.id));
  }

  private finishJob(jobId: number): void {
    const db = this.ctx.db;
    const job = db.prepare("SELECT * FROM jobs WHERE id = ?").get(jobId) as JobRow | undefined;
    if (!job) return;
    if (job.state === "running") {
      const drama = dramaById(db, job.drama_id)!;
      db.transaction(() => {
        if (job.kind === "world") {
          storeWorld(db, drama.id, worldDocument(dramaSeed(drama)));
          finishJob(db, job.id, null);
        } else if (job.episode_id !== null) {
          this.writeEpisode(drama, job);
        }
      })();
    }
    this.pump(job.drama_id);
  }

  private writeEpisode(drama: DramaRow, job: JobRow): void {
    const db = this.ctx.db;
    const episode = episodeById(db, job.episode_id!);
    if (!episode) return;
    if (!charge(db, drama.account_id, SCRIPT_PRICE_FEN)) {
      db.prepare("UPDATE jobs SET state = 'failed', error = ? WHERE id = ?").run(
        NO_BALANCE,
        job.id,
      );
      setEpisodeStatus(db, episode.id, "failed");
      return;
    }
    storeScript(db, episode.id, screenplayFor(this.ctx, drama, episode));
    finishJob(db, job.id, SCRIPT_PRICE_FEN);
  }

  scheduleCover(dramaId: number): void {
    this.ctx.scheduler.after(duration("cover", `cover ${dramaId}`), () => {
      const drama = dramaById(this.ctx.db, dramaId);
      if (!drama || !drama.cover_pending) return;
      this.ctx.db.transaction(() => {
        const svg = coverSvg(
          `${drama.id} ${drama.title}`,
          drama.title,
          JSON.parse(drama.genre_json),
        );
        const path = storeMedia(this.ctx.db, "covers", drama.id, svg);
        storeCover(this.ctx.db, drama.id, path);
      })();
    });
  }

  scheduleShotImage(shotId: number, run: string): void {
    this.scheduleImage<ShotRow>(shotId, run, {
      key: "shot",
      select: `SELECT s.*, d.account_id FROM shots s JOIN episodes e ON e.id = s.episode_id
               JOIN dramas d ON d.id = e.drama_id WHERE s.id = ?`,
      failed: "UPDATE shots SET image_state = 'failed', status = 'failed' WHERE id = ?",
      done: "UPDATE shots SET image_state = 'done', status = 'review', image_path = ? WHERE id = ?",
      folder: "shots",
      price: IMAGE_PRICE_FEN,
      draw: (shot) => shotSvg(`${shot.id} ${run}`, shot.shot_no, shot.scene, shot.dialogue),
    });
  }

  schedulePortrait(characterId: number, run: string): void {
    this.scheduleImage<CharacterRow>(characterId, run, {
      key: "portrait",
      select: `SELECT c.*, d.account_id FROM characters c JOIN dramas d ON d.id = c.drama_id
               WHERE c.id = ?`,
      failed: "UPDATE characters SET image_state = 'failed' WHERE id = ?",
      done: "UPDATE characters SET image_state = 'done', image_path = ? WHERE id = ?",
      folder: "portraits",
      price: PORTRAIT_PRICE_FEN,
      draw: (c) => portraitSvg(`${c.id} ${run}`, c.name, c.role_type),
    });
  }

  /**
   * Finishes a shot image or a portrait when its time comes, unless it was
   * started again meanwhile (another run). It is paid only now, in the
   * transaction that stores it; short of money it ends failed and costs nothing.
   */
  private scheduleImage<Row extends ShotRow | CharacterRow>(
    id: number,
    run: string,
    image: ImageWork<Row>,
  ): void {
    const kind = image.key === "shot" ? "image" : "portrait";
    this.ctx.scheduler.after(duration(kind, `${image.key} ${id} ${run}`), () => {
      const db = this.ctx.db;
      db.transaction(() => {
        const row = db.prepare(image.select).get(id) as (Row & { account_id: number }) | undefined;
        if (!row || row.image_state !== "generating" || row.image_run !== run) return;
        if (!charge(db, row.account_id, image.price)) {
          db.prepare(image.failed).run(id);
          return;
        }
        db.prepare(image.done).run(storeMedia(db, image.folder, id, image.draw(row)), id);
      })();
    });
  }

  /** After a restart: unfinished work starts again where its state says. */
  resume(): void {
    const db = this.ctx.db;
    db.transaction(() => {
      db.prepare("UPDATE jobs SET state = 'queued' WHERE state = 'running'").run();
      db.prepare("UPDATE episodes SET status = 'queued' WHERE status = 'generating'").run();
    })();
    const ids = (sql: string) => (db.prepare(sql).all() as { id: number }[]).map((r) => r.id);
    for (const id of ids("SELECT DISTINCT drama_id AS id FROM jobs WHERE state = 'queued'")) {
      this.pump(id);
    }
    for (const id of ids("SELECT id FROM dramas WHERE cover_pending = 1")) this.scheduleCover(id);
    for (const row of db
      .prepare("SELECT id, image_run FROM shots WHERE image_state = 'generating'")
      .all() as { id: number; image_run: string }[]) {
      this.scheduleShotImage(row.id, row.image_run);
    }
    for (const row of db
      .prepare("SELECT id, image_run FROM characters WHERE image_state = 'generating'")
      .all() as { id: number; image_run: string }[]) {
      this.schedulePortrait(row.id, row.image_run);
    }
  }
}

/** The episode's screenplay; each rewrite of the same episode comes out different. */
export function screenplayFor(ctx: Context, drama: DramaRow, episode: EpisodeRow): string {
  const { n } = ctx.db
    .prepare("SELECT COUNT(*) AS n FROM jobs WHERE episode_id = ? AND state = 'done'")
    .get(episode.id) as { n: number };
  return writeScreenplay(dramaSeed(drama), episode.episode_no, episode.synopsis, n);
}
