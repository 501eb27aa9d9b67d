import * as accounts from "../accounts.js";
import type { Context } from "../context.js";
import type { Dramas } from "../dramas.js";
import { MSG } from "../errors.js";
import { pathId, type Body } from "../validate.js";
import type { Route } from "./server.js";

type Method = Route["method"];

/** The service's API: one entry per operation of the client's `auth` and `drama` tables. */
export function apiRoutes(ctx: Context, dramas: Dramas): Route[] {
  const route = (op: string, method: Method, path: string, handler: Route["handler"]): Route => ({
    op,
    method,
    path: path.split("/").filter(Boolean),
    handler,
  });
  /** An operation for a signed-in account: refused with a 会话 text otherwise. */
  const signed = (
    op: string,
    method: Method,
    path: string,
    handler: (account: accounts.Account, request: Request) => object,
  ): Route =>
    route(op, method, path, (r) => handler(accounts.authenticate(ctx, r.authorization), r));

  return [
    route("auth.register", "POST", "/api/platform/register", (r) => accounts.register(ctx, r.body)),
    route("auth.verify", "POST", "/api/platform/verify", (r) => accounts.verify(ctx, r.body)),
    route("auth.resend", "POST", "/api/platform/resend", (r) => accounts.resend(ctx, r.body)),
    route("auth.login", "POST", "/api/platform/login", (r) => accounts.login(ctx, r.body)),
    signed("auth.balance", "GET", "/api/platform/balance", (a) => accounts.balance(ctx, a)),
    signed("auth.getSettings", "GET", "/api/platform/settings", (a) =>
      accounts.getSettings(ctx, a),
    ),
    signed("auth.saveSettings", "POST", "/api/platform/settings", (a, r) =>
      accounts.saveSettings(ctx, a, r.body),
    ),
    signed("drama.list", "GET", "/api/dramas", (a, r) => dramas.list(a, r.baseUrl)),
    signed("drama.create", "POST", "/api/dramas/create", (a, r) => dramas.create(a, r.body)),
    signed("drama.get", "GET", "/api/dramas/:id", (a, r) => dramas.get(a, dramaId(r), r.baseUrl)),
    signed("drama.genImage", "POST", "/api/dramas/shots/:id/image", (a, r) =>
      dramas.genImage(a, shotId(r)),
    ),
    signed("drama.imageStatus", "GET", "/api/dramas/shots/:id/image", (a, r) =>
      dramas.imageStatus(a, shotId(r), r.baseUrl),
    ),
    signed("drama.genAllImages", "POST", "/api/dramas/:id/gen-all-images", (a, r) =>
      dramas.genAllImages(a, dramaId(r)),
    ),
    signed("drama.addEpisode", "POST", "/api/dramas/:id/episodes", (a, r) =>
      dramas.addEpisode(a, dramaId(r), r.body),
    ),
    signed("drama.suggestEpisode", "POST", "/api/dramas/:id/suggest-episode", (a, r) =>
      dramas.suggestEpisode(a, dramaId(r)),
    ),
    signed("drama.getScript", "GET", "/api/dramas/episodes/:id/script", (a, r) =>
      dramas.getScript(a, episodeId(r)),
    ),
    // Before genScript: the same method and path, told apart by a `script` member.
    {
      ...signed("drama.saveScript", "POST", "/api/dramas/episodes/:id/script", (a, r) =>
        dramas.saveScript(a, episodeId(r), r.body),
      ),
      when: hasScript,
    },
    signed("drama.genScript", "POST", "/api/dramas/episodes/:id/script", (a, r) =>
      dramas.genScript(a, episodeId(r)),
    ),
    signed("drama.splitToShots", "POST", "/api/dramas/episodes/:id/split", (a, r) =>
      dramas.splitToShots(a, episodeId(r)),
    ),
    signed("drama.characters", "GET", "/api/dramas/:id/characters", (a, r) =>
      dramas.characters(a, dramaId(r), r.baseUrl),
    ),
    signed("drama.genCharacters", "POST", "/api/dramas/:id/characters", (a, r) =>
      dramas.genCharacters(a, dramaId(r), r.baseUrl),
    ),
    signed("drama.genCharImage", "POST", "/api/dramas/characters/:id/image", (a, r) =>
      dramas.genCharImage(a, characterId(r)),
    ),
    signed("drama.charImageStatus", "GET", "/api/dramas/characters/:id/image", (a, r) =>
      dramas.charImageStatus(a, characterId(r), r.baseUrl),
    ),
  ];
}

type Request = Parameters<Route["handler"]>[0];
const dramaId = (r: Request) => pathId(r.params[0], MSG.dramaMissing);
const episodeId = (r: Request) => pathId(r.params[0], MSG.episodeMissing);
const shotId = (r: Request) => pathId(r.params[0], MSG.shotMissing);
const characterId = (r: Request) => pathId(r.params[0], MSG.characterMissing);

export const hasScript = (body: Body | undefined): boolean =>
  body !== undefined && Object.hasOwn(body, "script");
