import type { AddressInfo } from "node:net";
import * as accounts from "./accounts.js";
import { Scheduler, systemClock, type Clock } from "./clock.js";
import type { Context } from "./context.js";
import { openDb, wipe } from "./db.js";
import { Faults, RequestLog } from "./http/faults.js";
import { apiRoutes } from "./http/routes.js";
import { createApiServer, type Route } from "./http/server.js";
import { seedDrama } from "./dev/seed.js";
import { createDramas } from "./dramas.js";
import { Work } from "./work.js";

export interface ServiceOptions {
  port: number;
  host: string;
  /** A file path, or ":memory:". */
  db: string;
  /** Every simulated delay is divided by this. */
  speed: number;
  devControls: boolean;
  sessionTtlSeconds: number;
  clock?: Clock;
  /** Replaces the timers built from `speed`; tests pass one they can hold. */
  scheduler?: Scheduler;
  log?: (line: string) => void;
}

export interface RunningService {
  /** "http://host:port" */
  url: string;
  port: number;
  close(): Promise<void>;
}

function devRoutes(
  ctx: Context,
  faults: Faults,
  requestLog: RequestLog,
  reset: () => void,
): Route[] {
  const route = (method: Route["method"], path: string, handler: Route["handler"]): Route => ({
    op: `dev.${method} ${path}`,
    method,
    path: path.split("/").filter(Boolean),
    handler,
  });
  return [
    route("GET", "/__dev/outbox", (r) => accounts.outbox(ctx, r.query.get("email") ?? "")),
    route("POST", "/__dev/faults", (r) => (faults.set(r.body), {})),
    route("DELETE", "/__dev/faults", () => (faults.clear(), {})),
    route("GET", "/__dev/requests", () => ({ requests: requestLog.all() })),
    route("DELETE", "/__dev/requests", () => (requestLog.clear(), {})),
    route("POST", "/__dev/reset", () => (reset(), {})),
    route("POST", "/__dev/accounts", (r) => accounts.devAccount(ctx, r.body)),
    route("POST", "/__dev/balance", (r) => accounts.devBalance(ctx, r.body)),
    route("POST", "/__dev/seed-drama", (r) => seedDrama(ctx, r.body)),
  ];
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
  const work = new Work(ctx);
  const routes = apiRoutes(ctx, createDramas(ctx, work));
  const faults = new Faults(routes.map((r) => r.op));
  const requestLog = new RequestLog();
  const reset = () => {
    ctx.scheduler.cancelAll();
    wipe(db);
    faults.clear();
    requestLog.clear();
  };
  let address = `http://${options.host}:${options.port}`;
  const server = createApiServer({
    routes,
    devRoutes: options.devControls ? devRoutes(ctx, faults, requestLog, reset) : [],
    faults,
    requestLog,
    media: (path) =>
      db.prepare("SELECT content_type AS contentType, body FROM media WHERE path = ?").get(path) as
        { contentType: string; body: string } | undefined,
    fallbackBaseUrl: () => address,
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
