/**
 * Set-up shared by the workspace image tests: a drama prepared through the
 * service's own API (as the account whose token is given), so that each test
 * drives only the part of the UI it is about.
 */
import { expect, type Page } from "@playwright/test";
import { SERVICE_URL } from "../fixtures";

interface Answer {
  ok?: boolean;
  error?: string;
  [field: string]: unknown;
}

export interface Shot {
  shot_id?: string | number;
  id?: string | number;
  shot_no?: number;
}

export interface Episode {
  id: string | number;
  status?: string;
  has_script?: boolean;
  shots?: Shot[];
}

export interface Drama {
  id: string | number;
  title: string;
  episodes?: Episode[];
  jobs?: { state?: string }[];
  style_prompt?: string;
}

export async function callApi(
  token: string,
  method: "GET" | "POST",
  path: string,
  body?: object,
): Promise<Answer> {
  const response = await fetch(SERVICE_URL + path, {
    method,
    headers: { "content-type": "application/json", authorization: `Bearer ${token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return (await response.json()) as Answer;
}

async function getDrama(token: string, id: string | number): Promise<Drama> {
  const answer = await callApi(token, "GET", `/api/dramas/${id}`);
  expect(answer.ok, answer.error).toBe(true);
  return answer.drama as Drama;
}

/**
 * A new drama once the service has finished writing it (world document, every
 * screenplay it writes by itself), so that no background charge moves the
 * balance during a test. Episodes beyond the sixth stay "pending".
 */
export async function createDrama(token: string, title: string, episodeCount = 2): Promise<Drama> {
  const created = await callApi(token, "POST", "/api/dramas/create", {
    title,
    logline: "落魄画师在雨夜的码头救下失忆的少女,卷入一场旧案。",
    genre: ["悬疑", "爱情"],
    episode_count: episodeCount,
  });
  expect(created.ok, created.error).toBe(true);
  const id = created.drama_id as string | number;
  await expect
    .poll(
      async () => {
        const drama = await getDrama(token, id);
        const episodes = drama.episodes ?? [];
        const jobs = drama.jobs ?? [];
        return (
          Boolean(drama.style_prompt) &&
          episodes.length > 0 &&
          episodes.every((e) => e.status === "review" || e.status === "pending") &&
          jobs.every((j) => j.state === "done" || j.state === "failed")
        );
      },
      { timeout: 45_000, message: "the world document and every screenplay" },
    )
    .toBe(true);
  return getDrama(token, id);
}

/** A drama whose first episode has been split into shots. */
export async function createDramaWithShots(token: string, title: string): Promise<Drama> {
  const drama = await createDrama(token, title);
  const episode = drama.episodes![0];
  const split = await callApi(token, "POST", `/api/dramas/episodes/${episode.id}/split`);
  expect(split.ok, split.error).toBe(true);
  let shots: Shot[] = [];
  await expect
    .poll(
      async () => {
        shots = (await getDrama(token, drama.id)).episodes?.[0]?.shots ?? [];
        return shots.length;
      },
      { message: "the first episode's shots" },
    )
    .toBeGreaterThan(1);
  return getDrama(token, drama.id);
}

/** Opens the drama from the gallery (reloading it so the new card shows). */
export async function openDrama(page: Page, title: string): Promise<void> {
  await page.reload();
  await page.locator(".dcard", { hasText: title }).click();
  await expect(page.locator(".wb-root .wh")).toBeVisible();
}

/** The balance in the workspace's top bar, in yuan. */
export async function shownBalance(page: Page): Promise<number> {
  const text = (await page.locator(".wb-root .top .cost b").textContent()) ?? "";
  return Number(text.replace("¥", ""));
}

/** True once the image has been fetched and decoded (not a broken image). */
export async function imageLoaded(page: Page, selector: string): Promise<boolean> {
  return page
    .locator(selector)
    .first()
    .evaluate(
      (img) => (img as HTMLImageElement).complete && (img as HTMLImageElement).naturalWidth > 0,
    )
    .catch(() => false);
}
