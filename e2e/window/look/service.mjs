// The local service for the suites of the real UI (the look suite and the accessibility tree):
// on the port the UI was built for, in memory, with its development controls, background work
// running fast.
import { spawn } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { waitFor } from "../webdriver.mjs";

const repo = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..");

export async function startService(port) {
  const child = spawn(
    process.execPath,
    ["--import", "tsx", "src/main.ts", "--port", port, "--db", ":memory:"].concat([
      "--dev-controls",
      "--speed",
      "50",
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
  return {
    child,
    url,
    async latestCode(email) {
      const answer = await fetch(`${url}/__dev/outbox?email=${encodeURIComponent(email)}`);
      const { messages } = await answer.json();
      return messages.at(-1).code;
    },
  };
}
