import type { AddressInfo } from "node:net";
import { Scheduler, systemClock, type Clock } from "./clock.js";
import type { Context } from "./context.js";
import { devRoutes } from "./dev/routes.js";
import { Faults } from "./http/faults.js";
import { RequestLog } from "./http/requestLog.js";
import { apiRoutes } from "./http/routes.js";
import { createApiServer } from "./http/server.js";
import { drawCover, writeWorld } from "./ops/dramas.js";
import { finishImage } from "./ops/images.js";
import { writeQueuedScript } from "./ops/scripts.js";
import { openDb, wipe } from "./store/db.js";
import { mediaByPath } from "./store/media.js";
import { Work } from "./work.js";

export interface ServiceOptions {
  port: number;
  host: string;
  /** A file path, or ":memory:". */
  db: string;
  /** Every simulated delay is divided by this. */
  speed: number;
  devControls: boolean;
  /** Origins whose pages may call the API, besides the app's own. */
  allowOrigins?: string[];
  sessionTtlSeconds: number;
  /** Peer addresses of TLS fronts whose forwarded scheme and host are believed. */
  trustedFronts?: string[];
  clock?: Clock;
  /** Replaces the timers built from `speed`; tests pass one they can hold. */
  scheduler?: Scheduler;
  log?: (line: string) => void;
}

/** The desktop app's page, served through its own URL scheme. */
export const APP_ORIGIN = "app://localhost";

export interface RunningService {
  /** "http://host:port" */
  url: string;
  port: number;
  close(): Promise<void>;
}

export async function startService(options: ServiceOptions): Promise<RunningService> {
  const log = options.log ?? ((line: string) => console.log(`[localservice] ${line}`));
  const db = openDb(options.db);
  const ctx: Context = {
    db,
    clock: options.clock ?? systemClock,
    scheduler: options.scheduler ?? new Scheduler(options.speed, log),
    log,
    sessionTtlMs: options.sessionTtlSeconds * 1000,
  };
  const work = new Work(ctx, {
    job: (job) => (job.kind === "world" ? writeWorld(ctx, job) : writeQueuedScript(ctx, job)),
    cover: (dramaId) => drawCover(ctx, dramaId),
    image: (kind, id, run) => finishImage(ctx, kind, id, run),
  });
  const routes = apiRoutes(ctx, work);
  const faults = new Faults(routes.map((r) => r.op));
  const requestLog = options.devControls ? new RequestLog() : undefined;
  const reset = () => {
    ctx.scheduler.cancelAll();
    wipe(db);
    faults.clear();
    requestLog?.clear();
  };
  let address = `http://${options.host}:${options.port}`;
  const server = createApiServer({
    routes,
    devRoutes: requestLog ? devRoutes(ctx, faults, requestLog, reset) : [],
    ownHost: () => new URL(address).host,
    allowedOrigins: new Set([APP_ORIGIN, ...(options.allowOrigins ?? [])]),
    faults,
    requestLog,
    media: (path) => mediaByPath(db, path),
    fallbackBaseUrl: () => address,
    trustedFronts: new Set(options.trustedFronts ?? []),
    log,
  });
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port, options.host, () => resolve());
  });
  work.resume();
  const port = (server.address() as AddressInfo).port;
  const host = options.host.includes(":") ? `[${options.host}]` : options.host;
  address = `http://${host}:${port}`;
  return {
    url: address,
    port,
    close: async () => {
      ctx.scheduler.cancelAll();
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
      db.close();
    },
  };
}
