import * as accounts from "../accounts.js";
import type { Context } from "../context.js";
import type { Body } from "../validate.js";
import type { Route } from "./server.js";

type Method = Route["method"];

/** The service's API: one entry per operation of the client's `auth` and `drama` tables. */
export function apiRoutes(ctx: Context): Route[] {
  const route = (op: string, method: Method, path: string, handler: Route["handler"]): Route => ({
    op,
    method,
    path: path.split("/").filter(Boolean),
    handler,
  });
  const signedIn =
    (
      handler: (account: accounts.Account, request: Parameters<Route["handler"]>[0]) => object,
    ): Route["handler"] =>
    (request) =>
      handler(accounts.authenticate(ctx, request.authorization), request);

  return [
    route("auth.register", "POST", "/api/platform/register", (r) => accounts.register(ctx, r.body)),
    route("auth.verify", "POST", "/api/platform/verify", (r) => accounts.verify(ctx, r.body)),
    route("auth.resend", "POST", "/api/platform/resend", (r) => accounts.resend(ctx, r.body)),
    route("auth.login", "POST", "/api/platform/login", (r) => accounts.login(ctx, r.body)),
    route(
      "auth.balance",
      "GET",
      "/api/platform/balance",
      signedIn((account) => accounts.balance(ctx, account)),
    ),
    route(
      "auth.getSettings",
      "GET",
      "/api/platform/settings",
      signedIn((account) => accounts.getSettings(ctx, account)),
    ),
    route(
      "auth.saveSettings",
      "POST",
      "/api/platform/settings",
      signedIn((account, r) => accounts.saveSettings(ctx, account, r.body)),
    ),
  ];
}

export const hasScript = (body: Body | undefined): boolean =>
  body !== undefined && Object.hasOwn(body, "script");
