import type { Context } from "../context.js";
import type { Faults } from "../http/faults.js";
import type { RequestLog } from "../http/requestLog.js";
import { route, type Route } from "../http/server.js";
import { devAccount, devBalance, outbox } from "./accounts.js";
import { seedDrama } from "./seed.js";

/** The development controls under /__dev/, for tests and benchmarks. */
export function devRoutes(
  ctx: Context,
  faults: Faults,
  requestLog: RequestLog,
  reset: () => void,
): Route[] {
  const dev = (method: Route["method"], path: string, handler: Route["handler"]) =>
    route(`dev.${method} ${path}`, method, path, handler);
  return [
    dev("GET", "/__dev/outbox", (r) => outbox(ctx, r.query.get("email") ?? "")),
    dev("POST", "/__dev/faults", (r) => (faults.set(r.body), {})),
    dev("DELETE", "/__dev/faults", () => (faults.clear(), {})),
    dev("GET", "/__dev/requests", () => ({ requests: requestLog.all() })),
    dev("DELETE", "/__dev/requests", () => (requestLog.clear(), {})),
    dev("POST", "/__dev/reset", () => (reset(), {})),
    dev("POST", "/__dev/accounts", (r) => devAccount(ctx, r.body)),
    dev("POST", "/__dev/balance", (r) => devBalance(ctx, r.body)),
    dev("POST", "/__dev/seed-drama", (r) => seedDrama(ctx, r.body)),
  ];
}
