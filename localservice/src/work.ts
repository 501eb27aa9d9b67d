import { hash, Random } from "./content/random.js";
import type { Context } from "./context.js";
import { pendingCovers } from "./store/dramas.js";
import { requeueGeneratingEpisodes, setEpisodeStatus } from "./store/episodes.js";
import { imagesDrawing, type ImageKind } from "./store/images.js";
import {
  dramasWithQueuedJobs,
  hasRunningJob,
  jobById,
  markJobRunning,
  nextQueuedJob,
  requeueRunningJobs,
} from "./store/jobs.js";
import type { JobRow } from "./store/rows.js";

// Simulated durations at speed 1, in milliseconds.
export const DURATIONS = {
  world: [2500, 3500],
  script: [3000, 5000],
  cover: [9000, 11000],
  image: [6000, 10000],
  portrait: [6000, 10000],
} as const;

const duration = (kind: keyof typeof DURATIONS, key: string): number => {
  const [min, max] = DURATIONS[kind];
  return new Random(hash(key)).int(min, max);
};

/** What each piece of work does when its time comes; the operations supply them. */
export interface Tasks {
  /** A running job (world document or screenplay) is done. */
  job(job: JobRow): void;
  cover(dramaId: number): void;
  /** The image of that run is done, unless it was started again meanwhile. */
  image(kind: ImageKind, id: number, run: string): void;
}

/**
 * When the background work of the service happens. Every piece of work is a
 * state in the database plus a timer; a timer that fires on a state that has
 * moved on (a reset, a re-split, a screenplay written meanwhile) does nothing,
 * and after a restart `resume` starts timers again for whatever was unfinished.
 */
export class Work {
  constructor(
    private readonly ctx: Context,
    private readonly tasks: Tasks,
  ) {}

  /** Starts the drama's next queued job unless one is running: one at a time per drama. */
  pump(dramaId: number): void {
    const db = this.ctx.db;
    if (hasRunningJob(db, dramaId)) return;
    const job = nextQueuedJob(db, dramaId);
    if (!job) return;
    markJobRunning(db, job.id);
    if (job.episode_id !== null) {
      setEpisodeStatus(db, job.episode_id, "generating");
    }
    const ms = duration(job.kind === "world" ? "world" : "script", `job ${job.id}`);
    this.ctx.scheduler.after(ms, () => this.finishJob(job.id));
  }

  private finishJob(jobId: number): void {
    const job = jobById(this.ctx.db, jobId);
    if (!job) return;
    if (job.state === "running") this.tasks.job(job);
    this.pump(job.drama_id);
  }

  scheduleCover(dramaId: number): void {
    this.ctx.scheduler.after(duration("cover", `cover ${dramaId}`), () =>
      this.tasks.cover(dramaId),
    );
  }

  scheduleImage(kind: ImageKind, id: number, run: string): void {
    const ms = duration(kind === "shot" ? "image" : "portrait", `${kind} ${id} ${run}`);
    this.ctx.scheduler.after(ms, () => this.tasks.image(kind, id, run));
  }

  /** After a restart: unfinished work starts again where its state says. */
  resume(): void {
    const db = this.ctx.db;
    db.transaction(() => {
      requeueRunningJobs(db);
      requeueGeneratingEpisodes(db);
    })();
    for (const id of dramasWithQueuedJobs(db)) this.pump(id);
    for (const id of pendingCovers(db)) this.scheduleCover(id);
    for (const kind of ["shot", "portrait"] as const) {
      for (const row of imagesDrawing(db, kind)) this.scheduleImage(kind, row.id, row.image_run);
    }
  }
}
