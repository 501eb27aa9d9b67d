import type { IncomingMessage } from "node:http";

// The scheme and host media addresses are built with: the ones the client
// used, so the service can run behind a TLS front. A Forwarded (or
// X-Forwarded-Proto / X-Forwarded-Host) header is believed only from a front
// named with --trusted-front: from anyone else it could point a client's
// images at another host.

const HOST = /^(?:[A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])(?::[0-9]{1,5})?$/;
const SCHEMES = new Set(["http", "https"]);

/** "::ffff:127.0.0.1" → "127.0.0.1": how a peer is named in --trusted-front. */
export function peerAddress(req: IncomingMessage): string {
  const address = req.socket.remoteAddress ?? "";
  return address.startsWith("::ffff:") ? address.slice("::ffff:".length) : address;
}

const unquote = (value: string) => value.trim().replace(/^"(.*)"$/, "$1");

/** The first hop's proto and host of a Forwarded header (RFC 7239). */
function forwarded(header: string | undefined): { proto?: string; host?: string } {
  if (!header) return {};
  const first = header.split(",")[0]!;
  const found: { proto?: string; host?: string } = {};
  for (const pair of first.split(";")) {
    const [name, value] = pair.split("=", 2);
    if (!name || value === undefined) continue;
    const key = name.trim().toLowerCase();
    if (key === "proto") found.proto = unquote(value).toLowerCase();
    if (key === "host") found.host = unquote(value);
  }
  return found;
}

const firstOf = (value: string | string[] | undefined): string | undefined =>
  (Array.isArray(value) ? value[0] : value)?.split(",")[0]?.trim();

/**
 * "scheme://host[:port]" as the client addressed us: the request's own Host
 * over plain HTTP; behind a trusted front, the scheme and host it forwards.
 * Anything that does not look like a host falls back to our own address.
 */
export function publicBaseUrl(
  req: IncomingMessage,
  trustedFronts: ReadonlySet<string>,
  fallback: () => string,
): string {
  let scheme = "http";
  let host = req.headers.host;
  if (trustedFronts.has(peerAddress(req))) {
    const standard = forwarded(firstOf(req.headers.forwarded));
    const proto = standard.proto ?? firstOf(req.headers["x-forwarded-proto"])?.toLowerCase();
    const forwardedHost = standard.host ?? firstOf(req.headers["x-forwarded-host"]);
    if (proto && SCHEMES.has(proto)) scheme = proto;
    if (forwardedHost) host = forwardedHost;
  }
  return host && HOST.test(host) ? `${scheme}://${host}` : fallback();
}
