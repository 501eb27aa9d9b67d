// The local stand-in service for the benchmarks: in memory, fast, development controls on,
// on the port the UI build talks to.
import { callService, startLocalService } from "../../localservice/harness/service.mjs";
import { loopback, ports } from "../../scripts/ports.mjs";
import { sleep } from "./env.mjs";

export const SERVICE_URL = loopback(ports.service);

/** Answers `{ stop }` once the service listens. */
export async function startService({ speed = 200 } = {}) {
  const service = await startLocalService({ port: ports.service, speed });
  return { stop: () => service.stop() };
}

export const call = (method, path, body, token) =>
  callService(SERVICE_URL, method, path, body, token);

async function until(what, check, timeoutMs = 120000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}

// A verified account with a drama whose first episode has a screenplay and shots. Uses the
// service's seeding route when it has one (a large board), else the ordinary API.
export async function accountWithDrama({ episodes = 5, shotsPerEpisode = 100 } = {}) {
  const email = `bench${Date.now()}@example.com`;
  const password = "bench-password-1";
  const { token } = await call("POST", "/__dev/accounts", { email, password, balance_yuan: 1000 });
  const seeded = await call("POST", "/__dev/seed-drama", { email, episodes, shotsPerEpisode });
  if (seeded.ok) return { email, password, token, seeded: true };

  const created = await call(
    "POST",
    "/api/dramas/create",
    {
      title: "雨夜码头",
      logline: "落魄画师在雨夜的码头救下失忆的少女,卷入一场旧案。",
      genre: ["悬疑"],
      episode_count: 2,
    },
    token,
  );
  if (!created.ok) throw new Error(`create drama: ${created.error}`);
  const drama = async () =>
    (await call("GET", `/api/dramas/${created.drama_id}`, undefined, token)).drama;
  const written = await until("the screenplays", async () => {
    const d = await drama();
    return d.episodes?.length && d.episodes.every((e) => e.status === "review") ? d : null;
  });
  const split = await call(
    "POST",
    `/api/dramas/episodes/${written.episodes[0].id}/split`,
    undefined,
    token,
  );
  if (!split.ok) throw new Error(`split: ${split.error}`);
  await until("the shots", async () => ((await drama()).episodes[0].shots?.length ?? 0) > 1);
  return { email, password, token, seeded: false };
}
