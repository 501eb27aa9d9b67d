import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { serve, until, writtenDrama } from "./helpers.js";

const folder = mkdtempSync(join(tmpdir(), "localservice-test-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

describe("a file database", () => {
  it("keeps accounts, sessions and dramas across a restart", async () => {
    const db = join(folder, "nested", "data.db");
    const first = await serve({ db });
    const { email, token } = await first.account();
    const drama = await writtenDrama(first, token);
    const script = (
      await first.call(
        "GET",
        `/api/dramas/episodes/${drama.episodes[0].id}/script`,
        undefined,
        token,
      )
    ).script;
    await first.close();

    const second = await serve({ db });
    try {
      expect(
        (await second.call("GET", "/api/platform/balance", undefined, token)).balance_yuan,
      ).toBe(4.6);
      const login = await second.call("POST", "/api/platform/login", {
        email,
        password: "secret123",
      });
      expect(login.ok).toBe(true);
      const again = (await second.call("GET", `/api/dramas/${drama.id}`, undefined, token)).drama;
      expect(again.style_prompt).toBe(drama.style_prompt);
      expect(again.episodes.map((e: { status: string }) => e.status)).toEqual(["review", "review"]);
      const cover = await fetch(again.cover_url.replace(/^http:\/\/[^/]+/, second.url));
      expect(cover.headers.get("content-type")).toBe("image/svg+xml");
      const scriptAgain = await second.call(
        "GET",
        `/api/dramas/episodes/${drama.episodes[0].id}/script`,
        undefined,
        token,
      );
      expect(scriptAgain.script).toBe(script);
    } finally {
      await second.close();
    }
  });

  it("resumes unfinished work after a restart", async () => {
    const db = join(folder, "resume.db");
    // So slow that nothing finishes before the first instance stops.
    const first = await serve({ db, speed: 0.001 });
    const { token } = await first.account();
    const created = await first.call(
      "POST",
      "/api/dramas/create",
      { title: "剧", logline: "x", episode_count: 2 },
      token,
    );
    await first.close();

    const second = await serve({ db });
    try {
      const done = await until(
        async () =>
          (await second.call("GET", `/api/dramas/${created.drama_id}`, undefined, token)).drama,
        (drama) => drama.status === "review" && !drama.cover_pending,
      );
      expect(done.style_prompt).not.toBe("");
      expect(done.episodes.every((e: { has_script: boolean }) => e.has_script)).toBe(true);
      expect(
        (await second.call("GET", "/api/platform/balance", undefined, token)).balance_yuan,
      ).toBe(4.6);
    } finally {
      await second.close();
    }
  });
});
