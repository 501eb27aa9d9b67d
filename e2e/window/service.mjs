// The local service for the window suites that run the real UI (look, typing, the accessibility
// tree): on the port the UI was built for, in memory, with its development controls on and
// background work sped up.
import { spawn } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { waitFor } from "./webdriver.mjs";

const repo = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

export async function startService(port, extraArgs = []) {
  const child = spawn(
    process.execPath,
    ["--import", "tsx", "src/main.ts", "--port", port, "--db", ":memory:"].concat([
      "--dev-controls",
      "--speed",
      "50",
      ...extraArgs,
    ]),
    { cwd: join(repo, "localservice"), stdio: ["ignore", "pipe", "pipe"] },
  );
  let log = "";
  child.stdout.on("data", (chunk) => (log += chunk));
  child.stderr.on("data", (chunk) => (log += chunk));
  await waitFor(() => log.includes("localservice listening on"), {
    what: `the local service: ${log}`,
    timeoutMs: 60000,
  });
  const url = `http://127.0.0.1:${port}`;
  // One request to the service as a local tool: JSON in, JSON out.
  const call = async (method, path, body, token) => {
    const headers = { "content-type": "application/json" };
    if (token) headers.authorization = `Bearer ${token}`;
    const answer = await fetch(url + path, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return answer.json();
  };
  return {
    child,
    url,
    call,
    async latestCode(email) {
      const { messages } = await call("GET", `/__dev/outbox?email=${encodeURIComponent(email)}`);
      return messages.at(-1).code;
    },
  };
}
