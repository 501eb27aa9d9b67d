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
const fieldKiB = (rollup, kind) =>
  Number(new RegExp(`^${kind}:\\s+(\\d+) kB`, "m").exec(rollup)?.[1] ?? 0);
const rollupOf = (pid) => readOr(`/proc/${pid}/smaps_rollup`, "");
const pssKiB = (pid, kind = "Pss") => fieldKiB(rollupOf(pid), kind);

export function pssMiB(rootPid, kind = "Pss") {
  let kib = 0;
  for (const pid of treeOf(rootPid)) kib += pssKiB(pid, kind);
  return kib / 1024;
}

// What each process's PSS is made of: its own memory (anonymous: heaps, the script engine,
// painted buffers), files it maps (libraries, fonts: their share moves with every other
// process mapping them) and shared memory (buffers handed between the processes).
export const PSS_KINDS = { anon: "Pss_Anon", file: "Pss_File", shmem: "Pss_Shmem" };

/** The PSS of each process of the tree, named by its command, with its kinds:
 *  [{ name, mib, anon, file, shmem }], all in MiB. */
export function pssByProcess(rootPid) {
  return treeOf(rootPid).map((pid) => {
    const rollup = rollupOf(pid); // one reading, so the kinds add up to its PSS
    const entry = {
      name: readOr(`/proc/${pid}/comm`, "?").trim(),
      mib: fieldKiB(rollup, "Pss") / 1024,
    };
    for (const [kind, field] of Object.entries(PSS_KINDS))
      entry[kind] = fieldKiB(rollup, field) / 1024;
    return entry;
  });
}

// The anonymous memory a process has resident, in MiB (RssAnon): unlike PSS, no share of
// anything, which is the count the engine's memory watch judges the web process by (its
// thresholds fire on it, not on the libraries and fonts it maps).
export function residentAnonMiB(pid) {
  return fieldKiB(readOr(`/proc/${pid}/status`, ""), "RssAnon") / 1024;
}

export function killGroup(pid, signal = "SIGTERM") {
  try {
    process.kill(-pid, signal);
  } catch {
    // already gone
  }
}
