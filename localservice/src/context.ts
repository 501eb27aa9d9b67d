import type { Clock, Scheduler } from "./clock.js";
import type { Db } from "./store/db.js";

/** What every operation may use: the store, time, timers and the log. */
export interface Context {
  db: Db;
  clock: Clock;
  scheduler: Scheduler;
  log: (line: string) => void;
  sessionTtlMs: number;
}
