// The local stand-in service for the benchmarks: in memory, fast, development controls on,
// on the port the UI build talks to.
import { spawn } from "node:child_process";
import { join } from "node:path";
import { loopback, ports } from "../../scripts/ports.mjs";
import { REPO, sleep } from "./env.mjs";

export const SERVICE_URL = loopback(ports.service);

export async function startService({ speed = 200 } = {}) {
  const child = spawn(
    "node",
    [
      "--import",
      "tsx",
      "src/main.ts",
      "--dev-controls",
      "--db",
      ":memory:",
      "--speed",
      String(speed),
    ],
    { cwd: join(REPO, "localservice"), stdio: ["ignore", "ignore", "inherit"], detached: true },
  );
  for (let i = 0; i < 300; i++) {
    if (child.exitCode !== null) throw new Error("the local service exited");
    if (
      await fetch(SERVICE_URL + "/__dev/requests").then(
        (r) => r.ok,
        () => false,
      )
    )
      break;
    await sleep(100);
  }
  return {
    stop: () => {
      try {
        process.kill(-child.pid, "SIGTERM");
      } catch {
        // gone
      }
    },
  };
}

export async function call(method, path, body, token) {
  const response = await fetch(SERVICE_URL + path, {
    method,
    headers: {
      "content-type": "application/json",
      ...(token ? { authorization: `Bearer ${token}` } : {}),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  try {
    return { status: response.status, ...JSON.parse(text) };
  } catch {
    return { status: response.status, ok: false, error: text };
  }
}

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
