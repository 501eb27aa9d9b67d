import { promisify } from "node:util";
import { brotliCompress, constants, gzip } from "node:zlib";

// Answers go compressed when the client accepts it: a 100-episode drama is
// megabytes of JSON that shrink twentyfold, which on a real link is most of
// the time the answer takes.

export type Encoding = "br" | "gzip";

/** Smaller bodies go as they are: compressing them saves less than a packet. */
export const COMPRESS_FROM_BYTES = 1024;

const brotli = promisify(brotliCompress);
const gzipped = promisify(gzip);

/**
 * The encoding to use for a client's Accept-Encoding: Brotli before gzip,
 * either only with a q-value above 0 ("*" names both), none when neither fits.
 */
export function chooseEncoding(accept: string | undefined): Encoding | undefined {
  if (!accept) return undefined;
  const weights = new Map<string, number>();
  for (const part of accept.split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    if (!name) continue;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    // A q-value that is not a number makes the entry unusable.
    const weight = q === undefined ? 1 : /^q=[0-9.]+$/.test(q) ? Number(q.slice(2)) : 0;
    weights.set(name.trim(), Number.isFinite(weight) ? weight : 0);
  }
  const weightOf = (name: string) => weights.get(name) ?? weights.get("*") ?? 0;
  const candidates: Encoding[] = ["br", "gzip"];
  const best = candidates
    .filter((name) => weightOf(name) > 0)
    .sort((a, b) => weightOf(b) - weightOf(a))[0];
  return best;
}

/** The encoding for a body of `size` bytes: none under the threshold. */
export function encodingFor(accept: string | undefined, size: number): Encoding | undefined {
  return size >= COMPRESS_FROM_BYTES ? chooseEncoding(accept) : undefined;
}

export function compress(body: Buffer, encoding: Encoding): Promise<Buffer> {
  return encoding === "br"
    ? brotli(body, {
        params: {
          // Quality 4: most of the gain at a small fraction of the highest quality's time.
          [constants.BROTLI_PARAM_QUALITY]: 4,
          [constants.BROTLI_PARAM_MODE]: constants.BROTLI_MODE_TEXT,
          [constants.BROTLI_PARAM_SIZE_HINT]: body.length,
        },
      })
    : gzipped(body, { level: 6 });
}
