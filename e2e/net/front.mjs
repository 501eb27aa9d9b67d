// A TLS front for the local service, as the real service sits behind one: HTTP/2 and
// HTTP/1.1 over TLS on loopback, passing each request to the service's plain HTTP port and
// telling it the scheme the client used. It can be told to misbehave for chosen requests
// (never answer, stop halfway through the body, break the connection or the HTTP/2 stream
// halfway, answer something else) and to present another certificate, and it counts what it
// sends, per request, so tests can say which bytes went over the wire.
import http from "node:http";
import http2 from "node:http2";
import { constants } from "node:crypto";
import tls from "node:tls";

// No session tickets: a client resuming an earlier session would skip the certificate that
// a test has just changed.
const NO_RESUMPTION = constants.SSL_OP_NO_TICKET;

// Hop-by-hop headers: meaningful on one connection only, and forbidden in HTTP/2.
const HOP = new Set([
  "connection",
  "keep-alive",
  "proxy-connection",
  "transfer-encoding",
  "upgrade",
  "http2-settings",
  "te",
]);
const passable = (headers) =>
  Object.fromEntries(
    Object.entries(headers).filter(([name]) => !name.startsWith(":") && !HOP.has(name)),
  );

// How long a held request or body is kept at most: a forgotten fault still ends.
const HOLD_LIMIT_MS = 10 * 60 * 1000;

export async function startFront({ servicePort, certificate, port = 0 }) {
  const faults = [];
  const log = []; // { method, path, status, bytes, version, fault }
  const held = new Set(); // requests kept open on purpose, released at close
  const contextOf = ({ key, cert }) => ({ key, cert, secureOptions: NO_RESUMPTION });
  let context = tls.createSecureContext(contextOf(certificate));

  const server = http2.createSecureServer({
    allowHTTP1: true,
    ...contextOf(certificate),
    SNICallback: (_name, done) => done(null, context),
  });
  // Every connection from its first byte, so one still in its handshake is dropped too. A
  // connection the front breaks on purpose, or a client gives up, is no error of the front's.
  const sockets = new Set();
  const rawByPort = new Map(); // the client's port → its TCP socket, under the TLS one
  server.on("connection", (socket) => {
    sockets.add(socket);
    const port = socket.remotePort;
    rawByPort.set(port, socket);
    socket.on("error", () => {});
    socket.once("close", () => {
      sockets.delete(socket);
      if (rawByPort.get(port) === socket) rawByPort.delete(port);
    });
  });
  // Every HTTP/2 session too: closing the server waits for them, and one left open keeps the
  // process from exiting.
  const sessions = new Set();
  server.on("session", (session) => {
    sessions.add(session);
    session.once("close", () => sessions.delete(session));
  });
  server.on("stream", (stream) => stream.on("error", () => {}));
  // A client that gives up on a bad certificate is no error of the front's.
  server.on("tlsClientError", () => {});
  server.on("sessionError", () => {});

  const takeFault = (method, path) => {
    const index = faults.findIndex(
      (f) => (!f.method || f.method === method) && f.path.test(path) && f.times > 0,
    );
    if (index < 0) return undefined;
    const fault = faults[index];
    fault.times -= 1;
    fault.taken += 1;
    fault.onTaken?.();
    return fault;
  };

  const hold = (res, entry) => {
    const release = () => {
      clearTimeout(timer);
      held.delete(release);
      if (!res.destroyed) res.destroy();
    };
    const timer = setTimeout(release, HOLD_LIMIT_MS);
    held.add(release);
    res.once("close", () => {
      clearTimeout(timer);
      held.delete(release);
    });
    entry.held = true;
  };

  // Breaks the answer as the fault says, after `sent` bytes of the body went out.
  const breakAnswer = (req, res, fault, entry) => {
    if (fault.kind === "stall") return hold(res, entry);
    if (req.httpVersion === "2.0" && fault.kind === "cut-stream") {
      res.stream.close(http2.constants.NGHTTP2_INTERNAL_ERROR);
      return;
    }
    // A TCP reset: the connection, with every request on it, ends without a goodbye. Only the
    // TCP socket under the TLS one can be reset.
    const socket = req.httpVersion === "2.0" ? req.stream.session.socket : req.socket;
    const raw = rawByPort.get(socket.remotePort);
    if (raw) raw.resetAndDestroy();
    else socket.destroy();
  };

  server.on("request", (req, res) => {
    res.on("error", () => {});
    const path = req.url;
    const entry = {
      method: req.method,
      path,
      status: 0,
      bytes: 0,
      version: req.httpVersion,
      at: performance.now(),
      serviceMs: 0, // from the request's arrival to the service's whole answer
    };
    log.push(entry);
    const fault = takeFault(req.method, path);
    entry.fault = fault?.kind;
    if (fault?.kind === "hang") return hold(res, entry);

    const headers = passable(req.headers);
    headers.host = req.headers[":authority"] ?? req.headers.host;
    headers["x-forwarded-proto"] = "https";
    // A body to rewrite is asked for as plain text.
    if (fault?.kind === "rewrite") delete headers["accept-encoding"];
    const upstream = http.request(
      { host: "127.0.0.1", port: servicePort, method: req.method, path, headers },
      (answer) => {
        const chunks = [];
        answer.on("data", (chunk) => chunks.push(chunk));
        answer.on("end", () => {
          entry.serviceMs = performance.now() - entry.at;
          let body = Buffer.concat(chunks);
          const out = passable(answer.headers);
          if (fault?.kind === "rewrite") {
            body = Buffer.from(fault.rewrite(body.toString("utf8"), entry));
            delete out["content-encoding"];
          }
          if (fault?.kind === "replace") {
            entry.status = fault.status;
            entry.bytes = Buffer.byteLength(fault.body);
            res.writeHead(fault.status, fault.headers);
            res.end(fault.body);
            return;
          }
          out["content-length"] = body.length;
          entry.status = answer.statusCode;
          res.writeHead(answer.statusCode, out);
          if (fault && ["stall", "cut", "cut-stream"].includes(fault.kind)) {
            const part = body.subarray(0, Math.floor(body.length / 2));
            entry.bytes = part.length;
            res.write(part, () => breakAnswer(req, res, fault, entry));
            return;
          }
          entry.bytes = body.length;
          res.end(body);
        });
      },
    );
    upstream.on("error", () => {
      entry.status = 502;
      if (!res.headersSent) res.writeHead(502, { "content-type": "text/plain" });
      res.end("the local service did not answer");
    });
    req.pipe(upstream);
  });

  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", resolve);
  });

  return {
    port: server.address().port,
    log,
    /**
     * Misbehaves for the next `times` requests whose path matches `path` (and `method`):
     * kind "hang" (never answers), "stall" (half the body, then nothing), "cut" (half the
     * body, then a TCP reset), "cut-stream" (half the body, then an HTTP/2 stream reset),
     * "rewrite" (the body through `rewrite`), "replace" (`status`, `headers`, `body`).
     * Answers the fault, whose `taken` counts the requests it caught.
     */
    fail(kind, path, { method, times = Infinity, ...rest } = {}) {
      const fault = { kind, path, method, times, taken: 0, ...rest };
      faults.unshift(fault);
      return fault;
    },
    /** Behaves again: the faults go and every held request is let go (its socket closed). */
    heal() {
      faults.length = 0;
      for (const release of [...held]) release();
    },
    /** Presents `certificate` to every new connection, and drops the open ones. */
    present(certificate) {
      context = tls.createSecureContext(contextOf(certificate));
      // A client that names an IP address sends no server name: the default context too.
      server.setSecureContext(contextOf(certificate));
      this.dropConnections();
    },
    dropConnections() {
      for (const socket of sockets) socket.destroy();
    },
    /** The log entries since `mark` (an index into the log) that match `path`. */
    since(mark, path = /./) {
      return log.slice(mark).filter((entry) => path.test(entry.path));
    },
    async close() {
      this.heal();
      for (const session of sessions) session.destroy();
      this.dropConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
