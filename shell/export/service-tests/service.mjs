// The local service for the exporter's tests: started on the port the test build of
// plotloom-export was given, with an account, a drama and a session file for the exporter.
import { mkdtempSync, mkdirSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { callService, startLocalService } from "../../../localservice/harness/service.mjs";
import { loopback, ports } from "../../../scripts/ports.mjs";

export const port = Number(process.env.EXPORT_PORT ?? ports.exportService);
export const origin = loopback(port);

/** Waits for a condition by polling it, never for a fixed time. */
export async function until(what, check, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

/**
 * The service on the exporter's port: `ready` settles once it listens. `speed` scales its
 * simulated work (the tests' 1000 makes it instant; 1 is its real pace).
 */
export function startService({ speed = 1000 } = {}) {
  const started = startLocalService({ port, speed });
  return {
    ready: started.then(() => {}),
    stop: async () => (await started).stop(),
  };
}

/** A server on the service's port that accepts connections and drops them at once. */
export async function startDroppingServer() {
  const server = createServer((socket) => socket.destroy());
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", resolve);
  });
  let connections = 0;
  server.on("connection", () => connections++);
  return { connections: () => connections, stop: () => new Promise((r) => server.close(r)) };
}

export const call = (method, path, body, token) => callService(origin, method, path, body, token);

async function ok(method, path, body, token) {
  const answer = await call(method, path, body, token);
  if (answer.ok !== true) throw new Error(`${method} ${path}: ${JSON.stringify(answer)}`);
  return answer;
}

/** Registers through the ordinary API with the code from the development outbox. */
export async function signUp(email, password) {
  await ok("POST", "/api/platform/register", { email, password, display_name: "导出测试" });
  const { messages } = await call("GET", `/__dev/outbox?email=${encodeURIComponent(email)}`);
  await ok("POST", "/api/platform/verify", { email, code: messages.at(-1).code });
  await ok("POST", "/__dev/balance", { email, balance_yuan: 500 });
  return (await ok("POST", "/api/platform/login", { email, password })).token;
}

export async function createDrama(token, fields) {
  const { drama_id } = await ok("POST", "/api/dramas/create", fields, token);
  return String(drama_id);
}

export async function getDrama(token, id) {
  return (await ok("GET", `/api/dramas/${id}`, undefined, token)).drama;
}

export async function waitForScreenplays(token, id) {
  return until("every screenplay", async () => {
    const drama = await getDrama(token, id);
    return drama.episodes.every((e) => e.has_script && e.status === "review") && drama;
  });
}

/** Stores the account's 画幅 as the settings dialog does. */
export const saveSettings = (token, ratio) =>
  ok("POST", "/api/platform/settings", { settings: { video: { ratio } } }, token);
export const saveScript = (token, episodeId, script) =>
  call("POST", `/api/dramas/episodes/${episodeId}/script`, { script }, token);
export const balance = async (token) =>
  (await ok("GET", "/api/platform/balance", undefined, token)).balance_yuan;
export const listDramas = async (token) =>
  (await ok("GET", "/api/dramas", undefined, token)).dramas;
export const getScript = async (token, episodeId) =>
  (await ok("GET", `/api/dramas/episodes/${episodeId}/script`, undefined, token)).script;
export const split = (token, episodeId) =>
  ok("POST", `/api/dramas/episodes/${episodeId}/split`, undefined, token);
export const genImage = (token, shotId) =>
  ok("POST", `/api/dramas/shots/${shotId}/image`, undefined, token);
export const setFault = (fault) => ok("POST", "/__dev/faults", fault);
export const clearFaults = () => ok("DELETE", "/__dev/faults");

// The window's session file: Base64 of the token's bytes XOR the build's key.
const KEY = Buffer.from(process.env.SESSION_FILE_KEY ?? "Plotloom-session-scramble-key-v01");

export function scramble(token) {
  const bytes = Buffer.from(token, "utf8");
  return Buffer.from(bytes.map((b, i) => b ^ KEY[i % KEY.length])).toString("base64");
}

/** A data folder as the window leaves it: session.dat with `token`, or none when null. */
export function dataHome(token) {
  const home = mkdtempSync(join(tmpdir(), "plotloom-export-"));
  if (token !== null) {
    const folder = join(home, "com.velquar.plotloom");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "session.dat"), scramble(token), { mode: 0o600 });
  }
  return home;
}
