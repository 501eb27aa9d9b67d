// What a process tree costs, read from /proc: the CPU ticks of every process in it and the
// PSS of the whole tree (shared pages split fairly between the processes sharing them).
import { readdirSync, readFileSync } from "node:fs";

function readOr(path, fallback) {
  try {
    return readFileSync(path, "utf8");
  } catch {
    return fallback;
  }
}

// Fields after the command name, which may hold spaces and parentheses.
export function statFields(pid) {
  const text = readOr(`/proc/${pid}/stat`, null);
  if (!text) return null;
  return text.slice(text.lastIndexOf(")") + 2).split(" ");
}

export function treeOf(rootPid) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const fields = statFields(entry);
    if (!fields) continue;
    const parent = Number(fields[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
  }
  const tree = [];
  const queue = [rootPid];
  while (queue.length) {
    const pid = queue.shift();
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

// utime + stime of each process, keyed by pid.
export function ticksOf(pids) {
  const ticks = new Map();
  for (const pid of pids) {
    const fields = statFields(pid);
    if (fields) ticks.set(pid, Number(fields[11]) + Number(fields[12]));
  }
  return ticks;
}

// Ticks the tree used between two readings; a process that started in between counts whole.
export function ticksBetween(before, after) {
  let total = 0;
  for (const [pid, t] of after) total += t - (before.get(pid) ?? 0);
  return total;
}

// "Pss", or one of its parts: "Pss_Anon" leaves out the shared files (libraries, fonts), whose
// share moves with every other process that maps them.
const pssKiB = (pid, kind = "Pss") =>
  Number(
    new RegExp(`^${kind}:\\s+(\\d+) kB`, "m").exec(readOr(`/proc/${pid}/smaps_rollup`, ""))?.[1] ??
      0,
  );

export function pssMiB(rootPid, kind = "Pss") {
  let kib = 0;
  for (const pid of treeOf(rootPid)) kib += pssKiB(pid, kind);
  return kib / 1024;
}

/** The PSS of each process of the tree, named by its command: [{ name, mib }]. */
export function pssByProcess(rootPid) {
  return treeOf(rootPid).map((pid) => ({
    name: readOr(`/proc/${pid}/comm`, "?").trim(),
    mib: pssKiB(pid) / 1024,
  }));
}

export function killGroup(pid, signal = "SIGTERM") {
  try {
    process.kill(-pid, signal);
  } catch {
    // already gone
  }
}
