import { spawn } from "node:child_process";
import { once } from "node:events";
import { describe, expect, it } from "vitest";
import { parseFlags } from "../src/config.js";

const root = new URL("..", import.meta.url).pathname;

function start(args: string[]) {
  return spawn(process.execPath, ["--import", "tsx", "src/main.ts", ...args], { cwd: root });
}

describe("the command line", () => {
  it("prints the listening line, serves, and stops on SIGTERM", async () => {
    const child = start(["--port", "0", "--db", ":memory:", "--dev-controls", "--speed", "5"]);
    let output = "";
    const url = await new Promise<string>((resolve, reject) => {
      child.stdout.on("data", (chunk: Buffer) => {
        output += chunk.toString();
        const match = /^localservice listening on (http:\/\/127\.0\.0\.1:\d+)$/m.exec(output);
        if (match) resolve(match[1]!);
      });
      child.once("exit", () => reject(new Error(`exited early: ${output}`)));
    });
    const outbox = await fetch(`${url}/__dev/outbox?email=ready@example.com`);
    expect(await outbox.json()).toEqual({ ok: true, messages: [] });
    await fetch(`${url}/api/platform/register`, {
      method: "POST",
      body: JSON.stringify({ email: "log@example.com", password: "secret1" }),
    });
    const { messages } = (await (
      await fetch(`${url}/__dev/outbox?email=log@example.com`)
    ).json()) as {
      messages: { code: string }[];
    };
    // The code also goes to the service log, where a user of `make run` finds it.
    expect(output).toContain(`log@example.com: ${messages[0].code}`);
    child.kill("SIGTERM");
    const [code] = await once(child, "exit");
    expect(code).toBe(0);
  });

  it("refuses an unknown flag with the usage text", async () => {
    const child = start(["--colour"]);
    let errors = "";
    child.stderr.on("data", (chunk: Buffer) => (errors += chunk.toString()));
    const [code] = await once(child, "exit");
    expect(code).toBe(2);
    expect(errors).toContain("--session-ttl");
  });

  it("reads every --allow-origin as an origin, and refuses anything else", () => {
    const options = parseFlags([
      "--allow-origin",
      "http://127.0.0.1:1420/",
      "--allow-origin",
      "HTTP://[::1]:8798",
    ]);
    expect(options !== "help" && options.allowOrigins).toEqual([
      "http://127.0.0.1:1420",
      "http://[::1]:8798",
    ]);
    for (const bad of ["127.0.0.1:1420", "http://x/app", "http://x:1?q", "*"]) {
      expect(() => parseFlags(["--allow-origin", bad])).toThrow(/--allow-origin/);
    }
  });
});
