import type { Context } from "../context.js";
import { MSG } from "../errors.js";
import * as characters from "../ops/characters.js";
import * as codes from "../ops/codes.js";
import * as credentials from "../ops/credentials.js";
import * as dramas from "../ops/dramas.js";
import * as images from "../ops/images.js";
import * as scripts from "../ops/scripts.js";
import * as sessions from "../ops/sessions.js";
import * as settings from "../ops/settings.js";
import type { AccountRow } from "../store/rows.js";
import { pathId, type Body } from "../validate.js";
import type { Work } from "../work.js";
import { route, type Route } from "./server.js";

type Method = Route["method"];

/** The service's API: one entry per operation of the client's `auth` and `drama` tables. */
export function apiRoutes(ctx: Context, work: Work): Route[] {
  /** An operation for a signed-in account: refused with a 会话 text otherwise. */
  const signed = (
    op: string,
    method: Method,
    path: string,
    handler: (account: AccountRow, request: Request) => object,
  ): Route =>
    route(op, method, path, (r) => handler(sessions.authenticate(ctx, r.authorization), r));

  return [
    route("auth.register", "POST", "/api/platform/register", (r) =>
      credentials.register(ctx, r.body),
    ),
    route("auth.verify", "POST", "/api/platform/verify", (r) => codes.verify(ctx, r.body)),
    route("auth.resend", "POST", "/api/platform/resend", (r) => codes.resend(ctx, r.body)),
    route("auth.login", "POST", "/api/platform/login", (r) => credentials.login(ctx, r.body)),
    signed("auth.balance", "GET", "/api/platform/balance", (a) => settings.balance(ctx, a)),
    signed("auth.getSettings", "GET", "/api/platform/settings", (a) =>
      settings.getSettings(ctx, a),
    ),
    signed("auth.saveSettings", "POST", "/api/platform/settings", (a, r) =>
      settings.saveSettings(ctx, a, r.body),
    ),
    signed("drama.list", "GET", "/api/dramas", (a, r) => dramas.list(ctx, a, r.baseUrl)),
    signed("drama.create", "POST", "/api/dramas/create", (a, r) =>
      dramas.create(ctx, work, a, r.body),
    ),
    signed("drama.get", "GET", "/api/dramas/:id", (a, r) =>
      dramas.get(ctx, a, dramaId(r), r.baseUrl),
    ),
    signed("drama.genImage", "POST", "/api/dramas/shots/:id/image", (a, r) =>
      images.genImage(ctx, work, a, shotId(r)),
    ),
    signed("drama.imageStatus", "GET", "/api/dramas/shots/:id/image", (a, r) =>
      images.imageStatus(ctx, a, shotId(r), r.baseUrl),
    ),
    signed("drama.genAllImages", "POST", "/api/dramas/:id/gen-all-images", (a, r) =>
      images.genAllImages(ctx, work, a, dramaId(r)),
    ),
    signed("drama.addEpisode", "POST", "/api/dramas/:id/episodes", (a, r) =>
      dramas.addEpisode(ctx, work, a, dramaId(r), r.body),
    ),
    signed("drama.suggestEpisode", "POST", "/api/dramas/:id/suggest-episode", (a, r) =>
      dramas.suggestEpisode(ctx, a, dramaId(r)),
    ),
    signed("drama.getScript", "GET", "/api/dramas/episodes/:id/script", (a, r) =>
      scripts.getScript(ctx, a, episodeId(r)),
    ),
    // Before genScript: the same method and path, told apart by a `script` member.
    {
      ...signed("drama.saveScript", "POST", "/api/dramas/episodes/:id/script", (a, r) =>
        scripts.saveScript(ctx, work, a, episodeId(r), r.body),
      ),
      when: hasScript,
    },
    signed("drama.genScript", "POST", "/api/dramas/episodes/:id/script", (a, r) =>
      scripts.genScript(ctx, work, a, episodeId(r)),
    ),
    signed("drama.splitToShots", "POST", "/api/dramas/episodes/:id/split", (a, r) =>
      scripts.splitToShots(ctx, a, episodeId(r)),
    ),
    signed("drama.characters", "GET", "/api/dramas/:id/characters", (a, r) =>
      characters.characters(ctx, a, dramaId(r), r.baseUrl),
    ),
    signed("drama.genCharacters", "POST", "/api/dramas/:id/characters", (a, r) =>
      characters.genCharacters(ctx, a, dramaId(r), r.baseUrl),
    ),
    signed("drama.genCharImage", "POST", "/api/dramas/characters/:id/image", (a, r) =>
      characters.genCharImage(ctx, work, a, characterId(r)),
    ),
    signed("drama.charImageStatus", "GET", "/api/dramas/characters/:id/image", (a, r) =>
      characters.charImageStatus(ctx, a, characterId(r), r.baseUrl),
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
