import { describe, expect, test } from "vitest";
import { imageSources } from "./image-policy.mjs";

describe("the page's image sources", () => {
  test.each([
    ["https://api.example.com", "'self' data: https:"],
    ["https://127.0.0.1:8799/", "'self' data: https:"],
    ["http://127.0.0.1:8787", "'self' data: https: http://127.0.0.1:8787"],
    ["http://localhost:8787/api/", "'self' data: https: http://localhost:8787"],
  ])("for a service at %s: %s", (api, sources) => {
    expect(imageSources(api)).toBe(sources);
  });

  test("an HTTPS service allows no plain-HTTP or file image at all", () => {
    const sources = imageSources("https://api.example.com").split(" ");
    expect(sources.some((s) => s.startsWith("http:") || s.startsWith("file:"))).toBe(false);
  });
});
