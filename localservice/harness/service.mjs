// This service as the test suites, the benchmarks and the load tool start it
// and talk to it as a local tool: its own process, in memory unless told otherwise, with its
// development controls on, ready once it says where it listens.
import { spawn } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const serviceDir = join(dirname(fileURLToPath(import.meta.url)), "..");
const READY = /^localservice listening on (\S+)$/m;
// What is kept of the service's output for an error message.
const KEPT_OUTPUT = 64 * 1024;

/**
 * One request, JSON in and out: the answer's members with the HTTP `status` beside them, or
 * `{ status, ok: false, error }` with the text of an answer that is not JSON.
 */
export async function callService(url, method, path, body, token) {
  const headers = { "content-type": "application/json" };
  if (token) headers.authorization = `Bearer ${token}`;
  const response = await fetch(url + path, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  try {
    return { status: response.status, ...JSON.parse(text) };
  } catch {
    return { status: response.status, ok: false, error: text };
  }
}

/**
 * Starts the service on `port` (0: a free one) and answers once it listens:
 * `{ child, url, call, latestCode, output, stop }`. `speed` speeds its background work up;
 * `echo` passes its standard error through (else it is only kept for a failure's message).
 */
export async function startLocalService({
  port = 0,
  db = ":memory:",
  speed,
  echo = true,
  timeoutMs = 60000,
} = {}) {
  const args = ["--import", "tsx", "src/main.ts", "--port", String(port), "--db", db];
  args.push("--dev-controls");
  if (speed !== undefined) args.push("--speed", String(speed));
  const child = spawn(process.execPath, args, {
    cwd: serviceDir,
    stdio: ["ignore", "pipe", echo ? "inherit" : "pipe"],
  });
  let output = "";
  const keep = (chunk) => {
    output = (output + chunk).slice(-KEPT_OUTPUT);
  };
  child.stdout.on("data", keep);
  child.stderr?.on("data", keep);
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill("SIGTERM");
      reject(new Error(`the local service did not start in ${timeoutMs} ms: ${output}`));
    }, timeoutMs);
    const settle = (done) => (value) => {
      clearTimeout(timer);
      child.stdout.off("data", listening);
      child.off("exit", exited);
      done(value);
    };
    const listening = () => {
      const found = READY.exec(output);
      if (found) settle(resolve)(found[1]);
    };
    const exited = (code) =>
      settle(reject)(new Error(`the local service ended (${code}): ${output}`));
    child.stdout.on("data", listening);
    child.once("exit", exited);
  });
  const call = (method, path, body, token) => callService(url, method, path, body, token);
  return {
    child,
    url,
    call,
    /** The last verification code the development outbox holds for `email`. */
    async latestCode(email) {
      const { messages } = await call("GET", `/__dev/outbox?email=${encodeURIComponent(email)}`);
      return messages.at(-1).code;
    },
    output: () => output,
    /** Ends the service and answers once it has. */
    stop: () =>
      new Promise((resolve) => {
        if (child.exitCode !== null || child.signalCode !== null) return resolve();
        child.once("exit", () => resolve());
        child.kill("SIGTERM");
      }),
  };
}
