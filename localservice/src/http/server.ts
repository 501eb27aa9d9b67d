import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import { ApiError, MSG } from "../errors.js";
import { parseBody, type Body } from "../validate.js";
import { compress, encodingFor } from "./encoding.js";
import type { Fault, Faults } from "./faults.js";
import { publicBaseUrl } from "./publicAddress.js";
import type { RequestLog } from "./requestLog.js";

const MAX_BODY_BYTES = 1024 * 1024;

/** What a handler sees of one API request. */
export interface ApiRequest {
  params: string[];
  body: Body;
  query: URLSearchParams;
  authorization: string | undefined;
  /** "scheme://host[:port]" as the client addressed us, for absolute media URLs. */
  baseUrl: string;
}

export type Handler = (request: ApiRequest) => object | Promise<object>;

export interface Route {
  /** The API client's operation name, e.g. "drama.genImage". */
  op: string;
  method: "GET" | "POST" | "DELETE";
  /** Path segments; ":id" matches any one segment. */
  path: string[];
  /** Told apart from a route on the same method and path by the body. */
  when?: (body: Body | undefined) => boolean;
  handler: Handler;
}

export interface ServerParts {
  routes: Route[];
  /** Development routes under /__dev/; empty when the controls are off. */
  devRoutes: Route[];
  /** "host:port" we listen on: the only Host the development routes answer. */
  ownHost: () => string;
  /** Origins whose pages may read our answers. */
  allowedOrigins: ReadonlySet<string>;
  faults: Faults;
  /** Only with the development controls. */
  requestLog: RequestLog | undefined;
  media: (path: string) => { contentType: string; body: string } | undefined;
  fallbackBaseUrl: () => string;
  /** Peer addresses whose forwarded scheme and host are believed (a TLS front). */
  trustedFronts?: ReadonlySet<string>;
  log: (line: string) => void;
}

const split = (path: string): string[] => path.split("/").filter((s) => s !== "");

/** A route from its path as written ("/api/dramas/:id"). */
export const route = (
  op: string,
  method: Route["method"],
  path: string,
  handler: Handler,
): Route => ({ op, method, path: split(path), handler });

function matchRoute(routes: Route[], method: string, path: string, body: Body | undefined) {
  const segments = split(path);
  for (const route of routes) {
    if (route.method !== method || route.path.length !== segments.length) continue;
    const params: string[] = [];
    const fits = route.path.every((part, i) => {
      if (part === ":id") params.push(segments[i]!);
      return part === ":id" || part === segments[i];
    });
    if (fits && (!route.when || route.when(body))) return { route, params };
  }
  return undefined;
}

/** Only listed origins may read answers; any other page gets no CORS grant. */
function corsHeaders(req: IncomingMessage, allowed: ReadonlySet<string>): Record<string, string> {
  const headers: Record<string, string> = {
    vary: "origin",
    "access-control-allow-methods": "GET, POST, OPTIONS",
    "access-control-allow-headers": "content-type, authorization",
    "access-control-max-age": "600",
  };
  const origin = req.headers.origin;
  if (origin && allowed.has(origin.toLowerCase())) headers["access-control-allow-origin"] = origin;
  return headers;
}

function isLoopback(req: IncomingMessage): boolean {
  const address = req.socket.remoteAddress ?? "";
  return address === "::1" || address.startsWith("127.") || address.startsWith("::ffff:127.");
}

/**
 * Development controls answer local tools only: a loopback peer naming our own
 * address. A web page's request carries an Origin (any POST or DELETE, and every
 * cross-origin fetch), and a page reaching us through another host name
 * (DNS rebinding) names that host.
 */
const isLocalTool = (req: IncomingMessage, ownHost: string): boolean =>
  isLoopback(req) &&
  req.headers.origin === undefined &&
  (req.headers.host ?? "").toLowerCase() === ownHost;

function readBody(req: IncomingMessage): Promise<string | undefined> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    req.on("data", (chunk: Buffer) => {
      size += chunk.length;
      if (size <= MAX_BODY_BYTES) chunks.push(chunk);
    });
    req.on("end", () =>
      resolve(size > MAX_BODY_BYTES ? undefined : Buffer.concat(chunks).toString("utf8")),
    );
    req.on("error", reject);
  });
}

/**
 * The request target as a URL. A path is read as a path even when it starts
 * with "//"; a target that is no URL at all reads as one that names nothing.
 */
function requestUrl(target: string): URL {
  try {
    return new URL(target.startsWith("/") ? `http://localhost${target}` : target);
  } catch {
    return new URL("http://localhost/");
  }
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export function createApiServer(parts: ServerParts): Server {
  const cors = (req: IncomingMessage) => corsHeaders(req, parts.allowedOrigins);
  const trustedFronts = parts.trustedFronts ?? new Set<string>();
  const sendJson = (
    req: IncomingMessage,
    res: ServerResponse,
    status: number,
    payload: object,
    grant = true,
  ): void => {
    // Encoded once: measuring the text and then writing it encoded a large answer twice.
    const text = Buffer.from(JSON.stringify(payload));
    send(req, res, status, text, {
      ...(grant ? cors(req) : {}),
      "content-type": "application/json; charset=utf-8",
      "cache-control": "no-store",
    });
  };

  /**
   * Writes a body, compressed when the client accepts it (Vary then names both
   * headers). A body sent as it is goes out at once, as a refusal must before
   * the connection closes under it.
   */
  const send = (
    req: IncomingMessage,
    res: ServerResponse,
    status: number,
    raw: Buffer,
    headers: Record<string, string>,
  ): void => {
    const write = (body: Buffer, encoding: Record<string, string>) => {
      if (res.destroyed) return;
      res.writeHead(status, {
        ...headers,
        ...encoding,
        vary: headers.vary ? `${headers.vary}, accept-encoding` : "accept-encoding",
        "content-length": body.length,
      });
      res.end(req.method === "HEAD" ? undefined : body);
    };
    const encoding = encodingFor(req.headers["accept-encoding"], raw.length);
    if (!encoding) return write(raw, {});
    compress(raw, encoding).then(
      (body) => write(body, { "content-encoding": encoding }),
      (error: unknown) => {
        parts.log(`compressing an answer failed: ${error instanceof Error ? error.stack : error}`);
        write(raw, {});
      },
    );
  };

  const run = async (req: IncomingMessage, res: ServerResponse, handler: () => unknown) => {
    try {
      const result = (await handler()) as object;
      sendJson(req, res, 200, { ok: true, ...result });
    } catch (error) {
      if (error instanceof ApiError) {
        sendJson(req, res, 200, { ok: false, error: error.message });
      } else {
        parts.log(
          `internal error on ${req.method} ${req.url}: ${error instanceof Error ? error.stack : error}`,
        );
        sendJson(req, res, 500, { ok: false, error: MSG.internal });
      }
    }
  };

  /**
   * The real answer's headers (its whole length announced) and the first half
   * of its body; then the connection drops ("cut") or stays open with nothing
   * more ("stall", until the client leaves or `ms` passes, 10 minutes at most).
   */
  const halfAnswer = async (
    req: IncomingMessage,
    res: ServerResponse,
    fault: Fault,
    answer: () => unknown,
  ) => {
    let payload: object;
    try {
      payload = { ok: true, ...((await answer()) as object) };
    } catch (error) {
      payload = { ok: false, error: error instanceof Error ? error.message : String(error) };
    }
    const body = Buffer.from(JSON.stringify(payload));
    res.writeHead(200, {
      ...cors(req),
      "content-type": "application/json; charset=utf-8",
      "content-length": body.length,
    });
    res.write(body.subarray(0, Math.floor(body.length / 2)));
    if (fault.kind === "cut") {
      // Sent first, so that the client has the half before the reset.
      setTimeout(() => req.socket.destroy(), 50);
      return;
    }
    const timer = setTimeout(() => req.socket.destroy(), fault.ms || 600_000);
    req.socket.once("close", () => clearTimeout(timer));
  };

  /** Answers as the fault says; false when the request should go on normally. */
  const applyFault = async (req: IncomingMessage, res: ServerResponse, fault: Fault) => {
    switch (fault.kind) {
      case "cut":
      case "stall":
        return false;
      case "delay":
        await sleep(fault.ms);
        return false;
      case "error":
        sendJson(req, res, 200, { ok: false, error: fault.error });
        return true;
      case "http500":
        sendJson(req, res, 500, { ok: false, error: fault.error });
        return true;
      case "nonjson": {
        const html = "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>";
        res.writeHead(200, { ...cors(req), "content-type": "text/html; charset=utf-8" });
        res.end(html);
        return true;
      }
      case "empty":
        res.writeHead(200, { ...cors(req), "content-length": 0 });
        res.end();
        return true;
      case "reset":
        req.socket.destroy();
        return true;
    }
  };

  const handle = async (req: IncomingMessage, res: ServerResponse): Promise<void> => {
    const method = req.method ?? "GET";
    const url = requestUrl(req.url ?? "/");
    const isDev = url.pathname === "/__dev" || url.pathname.startsWith("/__dev/");
    if (isDev && parts.devRoutes.length > 0 && !isLocalTool(req, parts.ownHost())) {
      req.resume();
      res.setHeader("connection", "close");
      sendJson(req, res, 403, { ok: false, error: MSG.devLocalOnly }, false);
      return;
    }
    const raw = await readBody(req);
    if (!isDev) {
      parts.requestLog?.add({
        method,
        path: req.url ?? "/",
        headers: req.headers,
        body: raw ?? "",
      });
    }
    if (method === "OPTIONS") {
      res.writeHead(204, cors(req));
      res.end();
      return;
    }
    if (raw === undefined) {
      res.setHeader("connection", "close");
      sendJson(req, res, 413, { ok: false, error: MSG.tooLarge });
      return;
    }
    if (url.pathname.startsWith("/media/") && (method === "GET" || method === "HEAD")) {
      serveMedia(req, res, url.pathname.slice("/media/".length));
      return;
    }
    const body = parseBody(raw);
    const routes = isDev ? parts.devRoutes : parts.routes;
    const found = matchRoute(routes, method, url.pathname, body);
    if (!found) {
      sendJson(req, res, 404, { ok: false, error: MSG.notFound });
      return;
    }
    const fault = isDev ? undefined : parts.faults.take(found.route.op);
    if (fault && (await applyFault(req, res, fault))) return;
    const request: ApiRequest = {
      params: found.params,
      body: body ?? {},
      query: url.searchParams,
      authorization: req.headers.authorization,
      baseUrl: publicBaseUrl(req, trustedFronts, parts.fallbackBaseUrl),
    };
    const answer = () => {
      if (body === undefined) throw new ApiError(MSG.badJson);
      return found.route.handler(request);
    };
    if (fault && (fault.kind === "cut" || fault.kind === "stall")) {
      await halfAnswer(req, res, fault, answer);
      return;
    }
    await run(req, res, answer);
  };

  const serveMedia = (req: IncomingMessage, res: ServerResponse, path: string): void => {
    const item = /^[a-z]+\/[A-Za-z0-9_-]+\.svg$/.test(path) ? parts.media(path) : undefined;
    if (!item) {
      sendJson(req, res, 404, { ok: false, error: "图片不存在" });
      return;
    }
    send(req, res, 200, Buffer.from(item.body), {
      ...cors(req),
      "content-type": item.contentType,
      // Media names carry a random part and never change content.
      "cache-control": "public, max-age=31536000, immutable",
      "x-content-type-options": "nosniff",
      "content-security-policy": "default-src 'none'; style-src 'unsafe-inline'",
    });
  };

  return createServer((req, res) => {
    handle(req, res).catch((error: unknown) => {
      parts.log(`request failed: ${error instanceof Error ? error.stack : error}`);
      if (!res.headersSent) sendJson(req, res, 500, { ok: false, error: MSG.internal });
      else res.destroy();
    });
  });
}
