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
    route(
      "drama.list",
      "GET",
      "/api/dramas",
      signedIn((a, r) => dramas.list(a, r.baseUrl)),
    ),
    route(
      "drama.create",
      "POST",
      "/api/dramas/create",
      signedIn((a, r) => dramas.create(a, r.body)),
    ),
    route(
      "drama.get",
      "GET",
      "/api/dramas/:id",
      signedIn((a, r) => dramas.get(a, dramaId(r), r.baseUrl)),
    ),
    route(
      "drama.genImage",
      "POST",
      "/api/dramas/shots/:id/image",
      signedIn((a, r) => dramas.genImage(a, shotId(r))),
    ),
    route(
      "drama.imageStatus",
      "GET",
      "/api/dramas/shots/:id/image",
      signedIn((a, r) => dramas.imageStatus(a, shotId(r), r.baseUrl)),
    ),
    route(
      "drama.genAllImages",
      "POST",
      "/api/dramas/:id/gen-all-images",
      signedIn((a, r) => dramas.genAllImages(a, dramaId(r))),
    ),
    route(
      "drama.addEpisode",
      "POST",
      "/api/dramas/:id/episodes",
      signedIn((a, r) => dramas.addEpisode(a, dramaId(r), r.body)),
    ),
    route(
      "drama.suggestEpisode",
      "POST",
      "/api/dramas/:id/suggest-episode",
      signedIn((a, r) => dramas.suggestEpisode(a, dramaId(r))),
    ),
    route(
      "drama.getScript",
      "GET",
      "/api/dramas/episodes/:id/script",
      signedIn((a, r) => dramas.getScript(a, episodeId(r))),
    ),
    {
      ...route(
        "drama.saveScript",
        "POST",
        "/api/dramas/episodes/:id/script",
        signedIn((a, r) => dramas.saveScript(a, episodeId(r), r.body)),
      ),
      when: hasScript,
    },
    route(
      "drama.genScript",
      "POST",
      "/api/dramas/episodes/:id/script",
      signedIn((a, r) => dramas.genScript(a, episodeId(r))),
    ),
    route(
      "drama.splitToShots",
      "POST",
      "/api/dramas/episodes/:id/split",
      signedIn((a, r) => dramas.splitToShots(a, episodeId(r))),
    ),
    route(
      "drama.characters",
      "GET",
      "/api/dramas/:id/characters",
      signedIn((a, r) => dramas.characters(a, dramaId(r), r.baseUrl)),
    ),
    route(
      "drama.genCharacters",
      "POST",
      "/api/dramas/:id/characters",
      signedIn((a, r) => dramas.genCharacters(a, dramaId(r), r.baseUrl)),
    ),
    route(
      "drama.genCharImage",
      "POST",
      "/api/dramas/characters/:id/image",
      signedIn((a, r) => dramas.genCharImage(a, characterId(r))),
    ),
    route(
      "drama.charImageStatus",
      "GET",
      "/api/dramas/characters/:id/image",
      signedIn((a, r) => dramas.charImageStatus(a, characterId(r), r.baseUrl)),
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
