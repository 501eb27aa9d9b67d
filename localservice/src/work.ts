import { randomBytes } from "node:crypto";
import { coverSvg, portraitSvg, shotSvg } from "./content/svg.js";
import { writeScreenplay } from "./content/screenplay.js";
import { worldDocument } from "./content/world.js";
import { hash, Random } from "./content/random.js";
import type { Context } from "./context.js";
import { IMAGE_PRICE_FEN, PORTRAIT_PRICE_FEN, SCRIPT_PRICE_FEN } from "./money.js";
import {
  dramaSeed,
  type CharacterRow,
  type DramaRow,
  type EpisodeRow,
  type JobRow,
  type ShotRow,
} from "./records.js";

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

export const newRun = (): string => randomBytes(8).toString("hex");

/**
 * Takes `fen` from the account if it has that much. Callers run it inside
 * their transaction, so the charge and the result it pays for land together.
 */
export function charge(ctx: Context, accountId: number, fen: number): boolean {
  const info = ctx.db
    .prepare("UPDATE accounts SET balance_fen = balance_fen - ? WHERE id = ? AND balance_fen >= ?")
    .run(fen, accountId, fen);
  return info.changes === 1;
}

export function storeMedia(ctx: Context, folder: string, id: number, svg: string): string {
  const path = `${folder}/${id}-${newRun()}.svg`;
  ctx.db
    .prepare("INSERT INTO media (path, content_type, body) VALUES (?, 'image/svg+xml', ?)")
    .run(path, svg);
  return path;
}

/**
 * The background work of the service. Every piece of work is a state in the
 * database plus a timer; a timer that fires on a state that has moved on (a
 * reset, a re-split, a screenplay written meanwhile) does nothing, and after a
 * restart `resume` starts timers again for whatever was unfinished.
 */
export class Work {
  constructor(private readonly ctx: Context) {}

  private drama(id: number): DramaRow | undefined {
    return this.ctx.db.prepare("SELECT * FROM dramas WHERE id = ?").get(id) as DramaRow | undefined;
  }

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
      db.prepare("UPDATE episodes SET status = 'generating' WHERE id = ?").run(job.episode_id);
    }
    const ms = duration(job.kind === "world" ? "world" : "script", `job ${job.id}`);
    this.ctx.scheduler.after(ms, () => this.finishJob(job.id));
  }

  private finishJob(jobId: number): void {
    const db = this.ctx.db;
    const job = db.prepare("SELECT * FROM jobs WHERE id = ?").get(jobId) as JobRow | undefined;
    if (!job) return;
    if (job.state === "running") {
      const drama = this.drama(job.drama_id)!;
      db.transaction(() => {
        if (job.kind === "world") {
          db.prepare("UPDATE dramas SET style_prompt = ? WHERE id = ?").run(
            worldDocument(dramaSeed(drama)),
            drama.id,
          );
          db.prepare("UPDATE jobs SET state = 'done' WHERE id = ?").run(job.id);
        } else if (job.episode_id !== null) {
          this.writeEpisode(drama, job);
        }
      })();
    }
    this.pump(job.drama_id);
  }

  private writeEpisode(drama: DramaRow, job: JobRow): void {
    const db = this.ctx.db;
    const episode = db.prepare("SELECT * FROM episodes WHERE id = ?").get(job.episode_id) as
      EpisodeRow | undefined;
    if (!episode) return;
    if (!charge(this.ctx, drama.account_id, SCRIPT_PRICE_FEN)) {
      db.prepare("UPDATE jobs SET state = 'failed', error = ? WHERE id = ?").run(
        NO_BALANCE,
        job.id,
      );
      db.prepare("UPDATE episodes SET status = 'failed' WHERE id = ?").run(episode.id);
      return;
    }
    const script = screenplayFor(this.ctx, drama, episode);
    db.prepare("UPDATE episodes SET script = ?, status = 'review' WHERE id = ?").run(
      script,
      episode.id,
    );
    db.prepare("UPDATE jobs SET state = 'done', cost_fen = ? WHERE id = ?").run(
      SCRIPT_PRICE_FEN,
      job.id,
    );
  }

  scheduleCover(dramaId: number): void {
    this.ctx.scheduler.after(duration("cover", `cover ${dramaId}`), () => {
      const drama = this.drama(dramaId);
      if (!drama || !drama.cover_pending) return;
      this.ctx.db.transaction(() => {
        const svg = coverSvg(
          `${drama.id} ${drama.title}`,
          drama.title,
          JSON.parse(drama.genre_json),
        );
        const path = storeMedia(this.ctx, "covers", drama.id, svg);
        this.ctx.db
          .prepare("UPDATE dramas SET cover_path = ?, cover_pending = 0 WHERE id = ?")
          .run(path, drama.id);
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
        if (!charge(this.ctx, row.account_id, image.price)) {
          db.prepare(image.failed).run(id);
          return;
        }
        db.prepare(image.done).run(storeMedia(this.ctx, image.folder, id, image.draw(row)), id);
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
