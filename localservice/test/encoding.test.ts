import { request } from "node:http";
import { brotliDecompressSync, gunzipSync } from "node:zlib";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chooseEncoding, COMPRESS_FROM_BYTES } from "../src/http/encoding.js";
import { serve, writtenDrama, type Json, type TestService } from "./helpers.js";

let service: TestService;
let token: string;
let drama: Json;

beforeAll(async () => {
  service = await serve({ trustedFronts: ["127.0.0.1"] });
  ({ token } = await service.account());
  drama = await writtenDrama(service, token);
});
afterAll(() => service.close());

interface Raw {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  bytes: Buffer;
}

/** One request with exactly these headers; the body as it came over the wire. */
function raw(path: string, headers: Record<string, string>, method = "GET"): Promise<Raw> {
  return new Promise((resolve, reject) => {
    const req = request(`${service.url}${path}`, { method, headers }, (res) => {
      const chunks: Buffer[] = [];
      res.on("data", (chunk: Buffer) => chunks.push(chunk));
      res.on("end", () =>
        resolve({
          status: res.statusCode ?? 0,
          headers: res.headers,
          bytes: Buffer.concat(chunks),
        }),
      );
    });
    req.on("error", reject);
    req.end();
  });
}

const decode = (answer: Raw): string => {
  const encoding = answer.headers["content-encoding"];
  if (encoding === "br") return brotliDecompressSync(answer.bytes).toString("utf8");
  if (encoding === "gzip") return gunzipSync(answer.bytes).toString("utf8");
  return answer.bytes.toString("utf8");
};

describe("compressed answers", () => {
  // Accept-Encoding → the encoding the answer comes in
  it.each<[string, string | undefined]>([
    ["gzip, deflate, br", "br"],
    ["gzip", "gzip"],
    ["br;q=0.5, gzip;q=0.8", "gzip"],
    ["br;q=0, gzip", "gzip"],
    ["*", "br"],
    ["*;q=0", undefined],
    ["identity", undefined],
    ["deflate", undefined],
    ["", undefined],
  ])("Accept-Encoding %j gives %s", async (accept, encoding) => {
    const headers: Record<string, string> = { authorization: `Bearer ${token}` };
    if (accept) headers["accept-encoding"] = accept;
    const answer = await raw(`/api/dramas/${drama.id}`, headers);
    expect(answer.headers["content-encoding"]).toBe(encoding);
    expect(Number(answer.headers["content-length"])).toBe(answer.bytes.length);
    expect(answer.headers.vary).toMatch(/accept-encoding/);
    const body = JSON.parse(decode(answer)) as Json;
    expect(body).toMatchObject({ ok: true, drama: { id: drama.id, title: drama.title } });
    if (encoding) expect(answer.bytes.length).toBeLessThan(Buffer.byteLength(decode(answer)));
  });

  it("sends a small answer as it is", async () => {
    const answer = await raw("/api/platform/balance", {
      authorization: `Bearer ${token}`,
      "accept-encoding": "br, gzip",
    });
    expect(answer.bytes.length).toBeLessThan(COMPRESS_FROM_BYTES);
    expect(answer.headers["content-encoding"]).toBeUndefined();
    expect(JSON.parse(answer.bytes.toString("utf8"))).toMatchObject({ ok: true });
  });

  it("compresses media too, keeping their long cache time", async () => {
    const shot = drama.episodes.flatMap((e: Json) => e.shots ?? [])[0] as Json | undefined;
    const cover = new URL(drama.cover_url ?? shot?.image);
    const answer = await raw(cover.pathname, { "accept-encoding": "gzip" });
    expect(answer.status).toBe(200);
    expect(answer.headers["cache-control"]).toBe("public, max-age=31536000, immutable");
    const text = decode(answer);
    expect(text).toMatch(/^<svg/);
    const large = Buffer.byteLength(text) >= COMPRESS_FROM_BYTES;
    expect(answer.headers["content-encoding"]).toBe(large ? "gzip" : undefined);
  });

  it("keeps the preflight's cache time and grants the app's page only", async () => {
    const preflight = (origin: string) =>
      raw(
        "/api/dramas",
        {
          origin,
          "access-control-request-method": "GET",
          "access-control-request-headers": "authorization, content-type",
          "accept-encoding": "br",
        },
        "OPTIONS",
      );
    const app = await preflight("app://localhost");
    expect(app.status).toBe(204);
    expect(app.headers["access-control-max-age"]).toBe("600");
    expect(app.headers["access-control-allow-origin"]).toBe("app://localhost");
    expect((await preflight("https://evil.example")).headers["access-control-allow-origin"]).toBe(
      undefined,
    );
  });

  it("reads Accept-Encoding as the standard does", () => {
    expect(chooseEncoding("GZIP;Q=1.0, BR;Q=0.9")).toBe("gzip");
    expect(chooseEncoding("br;q=nonsense, gzip")).toBe("gzip");
    expect(chooseEncoding(undefined)).toBeUndefined();
  });
});

describe("media addresses", () => {
  const imageOf = async (headers: Record<string, string>) => {
    const answer = await raw(`/api/dramas/${drama.id}`, {
      authorization: `Bearer ${token}`,
      ...headers,
    });
    return new URL((JSON.parse(decode(answer)) as Json).drama.cover_url as string).origin;
  };

  // The peer is 127.0.0.1, named as a trusted front here; the next test's service trusts none.
  it.each<[string, Record<string, string>, string]>([
    ["the Host the client used", { host: "studio.test:8443" }, "http://studio.test:8443"],
    [
      "a front's Forwarded proto and host",
      { host: "127.0.0.1:1", forwarded: 'for=1.2.3.4;proto=https;host="api.example.com"' },
      "https://api.example.com",
    ],
    [
      "a front's X-Forwarded-Proto with the Host",
      { host: "api.example.com", "x-forwarded-proto": "https" },
      "https://api.example.com",
    ],
    [
      "X-Forwarded-Host beside it",
      {
        host: "127.0.0.1:1",
        "x-forwarded-proto": "https, http",
        "x-forwarded-host": "api.example.com:4443",
      },
      "https://api.example.com:4443",
    ],
    [
      "a scheme that is not HTTP(S)",
      { host: "api.example.com", "x-forwarded-proto": "javascript" },
      "http://api.example.com",
    ],
  ])("follow %s", async (_case, headers, origin) => {
    expect(await imageOf(headers)).toBe(origin);
  });

  it("believe forwarded headers only from a trusted front, and only host names", async () => {
    const untrusting = await serve();
    try {
      const { token: own } = await untrusting.account();
      const mine = await writtenDrama(untrusting, own);
      const answer = await new Promise<Json>((resolve, reject) => {
        const req = request(
          `${untrusting.url}/api/dramas/${mine.id}`,
          {
            headers: {
              authorization: `Bearer ${own}`,
              host: "studio.test",
              "x-forwarded-proto": "https",
              "x-forwarded-host": "evil.example",
            },
          },
          (res) => {
            let text = "";
            res.on("data", (chunk: Buffer) => (text += chunk.toString()));
            res.on("end", () => resolve(JSON.parse(text) as Json));
          },
        );
        req.on("error", reject);
        req.end();
      });
      expect(new URL(answer.drama.cover_url as string).origin).toBe("http://studio.test");
    } finally {
      await untrusting.close();
    }
    expect(await imageOf({ host: "127.0.0.1:1", "x-forwarded-host": "a b/c" })).toBe(service.url);
  });
});
