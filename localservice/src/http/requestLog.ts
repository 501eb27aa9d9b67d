import type { IncomingHttpHeaders } from "node:http";

export interface LoggedRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: string;
}

const MAX_LOGGED_REQUESTS = 5000;
/** All entries together; the oldest go first. */
export const MAX_LOGGED_BYTES = 4 * 1024 * 1024;
export const REDACTED = "[redacted]";

const SECRET_MEMBER = /password/i;

/** "Bearer abc" → "Bearer [redacted]": the scheme still shows what was sent. */
function redactAuthorization(value: string): string {
  const scheme = /^(\S+)\s/.exec(value)?.[1];
  return scheme ? `${scheme} ${REDACTED}` : REDACTED;
}

function redactMembers(value: unknown): { value: unknown; found: boolean } {
  if (value === null || typeof value !== "object") return { value, found: false };
  let found = false;
  const copy: Record<string, unknown> | unknown[] = Array.isArray(value) ? [] : {};
  for (const [key, member] of Object.entries(value)) {
    const inner = redactMembers(member);
    const secret = SECRET_MEMBER.test(key) && !Array.isArray(value);
    found ||= secret || inner.found;
    (copy as Record<string, unknown>)[key] = secret ? REDACTED : inner.value;
  }
  return { value: copy, found };
}

/**
 * The body as received unless it holds a password: then a JSON body comes
 * back with those members replaced, and anything else that mentions one is
 * dropped whole.
 */
export function redactBody(raw: string): string {
  if (!SECRET_MEMBER.test(raw)) return raw;
  try {
    const { value, found } = redactMembers(JSON.parse(raw));
    return found ? JSON.stringify(value) : raw;
  } catch {
    return REDACTED;
  }
}

const entryBytes = (entry: LoggedRequest): number =>
  Buffer.byteLength(entry.method) +
  Buffer.byteLength(entry.path) +
  Buffer.byteLength(entry.body) +
  Object.entries(entry.headers).reduce(
    (sum, [name, value]) => sum + Buffer.byteLength(name) + Buffer.byteLength(value),
    0,
  );

/**
 * Requests as received, oldest first, for the browser tests to inspect; kept
 * only with the development controls. Secrets are redacted, and the log is
 * bounded in entries and in bytes.
 */
export class RequestLog {
  private entries: { entry: LoggedRequest; bytes: number }[] = [];
  private bytes = 0;

  add(request: { method: string; path: string; headers: IncomingHttpHeaders; body: string }): void {
    const headers: Record<string, string> = {};
    for (const [name, value] of Object.entries(request.headers)) {
      if (value === undefined) continue;
      const text = Array.isArray(value) ? value.join(", ") : value;
      headers[name] = name === "authorization" ? redactAuthorization(text) : text;
    }
    const entry = { ...request, headers, body: redactBody(request.body) };
    const bytes = entryBytes(entry);
    this.entries.push({ entry, bytes });
    this.bytes += bytes;
    while (
      this.entries.length > MAX_LOGGED_REQUESTS ||
      (this.bytes > MAX_LOGGED_BYTES && this.entries.length > 0)
    ) {
      this.bytes -= this.entries.shift()!.bytes;
    }
  }

  all(): LoggedRequest[] {
    return this.entries.map((e) => e.entry);
  }

  clear(): void {
    this.entries = [];
    this.bytes = 0;
  }
}
