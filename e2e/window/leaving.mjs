// The ways a person leaves the window, as the window tests make them happen under Xvfb (which
// runs no window manager): its close request, real key presses, and asking whether the
// program has gone.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));

function python(script, args) {
  const run = spawnSync("python3", [join(here, script), ...args], { encoding: "utf8" });
  assert.equal(run.status, 0, `${script}: ${run.stdout}${run.stderr}`);
}

// Gone, or a zombie its parent has not reaped yet.
export function gone(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2).startsWith("Z");
  } catch {
    return true;
  }
}

// What a window manager's close button sends to the process's window.
export function closeRequest(pid) {
  python("close_request.py", [String(pid)]);
}

// A key chord over the middle of the screen, where the centred window is: GTK's accelerators
// see it as they see a keyboard.
export function pressKeys(...keys) {
  python("press_keys.py", ["960", "540", ...keys]);
}
