import { homedir } from "node:os";
import { isIP } from "node:net";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { ports } from "../../scripts/ports.mjs";
import type { ServiceOptions } from "./service.js";

export const USAGE = `usage: npm start -- [flags]
  --port N             port to listen on (default ${ports.service}; 0 picks a free one)
  --host H             address to listen on (default 127.0.0.1)
  --db PATH|:memory:   SQLite database (default: $XDG_DATA_HOME or ~/.local/share,
                       folder plotloom-localservice, file localservice.db)
  --speed N            make every simulated delay N times shorter (default 1)
  --dev-controls       turn on the development controls under /__dev/ (loopback only)
  --allow-origin URL   let pages of this origin call the API besides app://localhost
                       (e.g. http://127.0.0.1:${ports.devServer}; may be given more than once)
  --session-ttl S      sessions expire S seconds after sign-in (default 2592000, 30 days)
  --trusted-front ADDR a TLS front (reverse proxy) at this peer address, e.g. 127.0.0.1:
                       its Forwarded / X-Forwarded-Proto / X-Forwarded-Host headers name
                       the scheme and host of media addresses (may be given more than once)
  --help               show this text`;

export function defaultDbPath(env: NodeJS.ProcessEnv = process.env): string {
  const dataHome = env.XDG_DATA_HOME || join(homedir(), ".local", "share");
  return join(dataHome, "plotloom-localservice", "localservice.db");
}

function positive(name: string, raw: string | undefined, fallback: number): number {
  if (raw === undefined) return fallback;
  const value = Number(raw);
  if (!Number.isFinite(value) || value <= 0) throw new Error(`--${name} needs a positive number`);
  return value;
}

const ORIGIN = /^[a-z][a-z0-9+.-]*:\/\/(?:[a-z0-9.-]+|\[[0-9a-f:.]+\])(?::[0-9]{1,5})?$/;

/** "scheme://host[:port]", as a browser writes it in the Origin header. */
export function readOrigin(raw: string): string {
  const origin = raw.replace(/\/$/, "").toLowerCase();
  if (!ORIGIN.test(origin)) {
    throw new Error(
      `--allow-origin needs an origin such as http://127.0.0.1:${ports.devServer}, not ${raw}`,
    );
  }
  return origin;
}

/** A peer address as the socket names it: IPv4 dotted or IPv6, no port. */
export function readAddress(raw: string): string {
  const address = raw.trim().replace(/^\[(.*)\]$/, "$1");
  if (isIP(address) === 0) {
    throw new Error(`--trusted-front needs an IP address such as 127.0.0.1, not ${raw}`);
  }
  return address;
}

/** Options from the command line; throws with a message on a bad flag. */
export function parseFlags(argv: string[]): ServiceOptions | "help" {
  const { values } = parseArgs({
    args: argv,
    strict: true,
    options: {
      port: { type: "string" },
      host: { type: "string" },
      db: { type: "string" },
      speed: { type: "string" },
      "dev-controls": { type: "boolean" },
      "allow-origin": { type: "string", multiple: true },
      "session-ttl": { type: "string" },
      "trusted-front": { type: "string", multiple: true },
      help: { type: "boolean" },
    },
  });
  if (values.help) return "help";
  const port = values.port === undefined ? ports.service : Number(values.port);
  if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error("--port needs 0-65535");
  return {
    port,
    host: values.host ?? "127.0.0.1",
    db: values.db ?? defaultDbPath(),
    speed: positive("speed", values.speed, 1),
    devControls: values["dev-controls"] ?? false,
    allowOrigins: (values["allow-origin"] ?? []).map(readOrigin),
    sessionTtlSeconds: positive("session-ttl", values["session-ttl"], 30 * 24 * 3600),
    trustedFronts: (values["trusted-front"] ?? []).map(readAddress),
  };
}
