/**
 * Load on the local service: concurrent clients on loopback, mixed reads and
 * generations, for a bounded time. Passes when no answer was a 5xx or a broken
 * connection, no balance went below zero and every account spent exactly what
 * its finished work costs (read back from the database afterwards). Prints
 * latency percentiles.
 *
 *   npm run load                      # 50 clients × 30 s
 *   LOAD_CLIENTS=10 LOAD_SECONDS=5 npm run load
 */
import Database from "better-sqlite3";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { callService, startLocalService } from "../harness/service.mjs";
import { IMAGE_PRICE_FEN, PORTRAIT_PRICE_FEN } from "../src/money.js";

const CLIENTS = Number(process.env.LOAD_CLIENTS ?? 50);
const SECONDS = Number(process.env.LOAD_SECONDS ?? 30);
/** Two clients share each account, so charges race on one balance. */
const CLIENTS_PER_ACCOUNT = 2;
const START_BALANCE_FEN = 5000;
const SPEED = 20;

type Kind = "read" | "generation";
interface Sample {
  kind: Kind;
  ms: number;
  status: number;
}

interface Account {
  email: string;
  token: string;
  dramaId: number;
  episodeIds: number[];
  shotIds: number[];
  characterIds: number[];
}

// ---- requests

function client(url: string, samples: Sample[]) {
  return async (kind: Kind, method: string, path: string, token?: string, body?: unknown) => {
    const started = performance.now();
    let status = 0;
    let answer: Record<string, any> = {};
    try {
      ({ status, ...answer } = await callService(url, method, path, body, token));
    } catch {
      // counted below as a broken connection (status 0)
    }
    samples.push({ kind, ms: performance.now() - started, status });
    return answer;
  };
}

type Call = ReturnType<typeof client>;

async function setUpAccount(call: Call, index: number): Promise<Account> {
  const email = `load-${index}@example.com`;
  const { token } = await call("read", "POST", "/__dev/accounts", undefined, {
    email,
    password: "secret123",
    balance_yuan: START_BALANCE_FEN / 100,
  });
  const seeded = await call("read", "POST", "/__dev/seed-drama", undefined, {
    email,
    episodes: 2,
    shotsPerEpisode: 8,
  });
  const { drama } = await call("read", "GET", `/api/dramas/${seeded.id}`, token);
  const people = await call("read", "POST", `/api/dramas/${seeded.id}/characters`, token, {});
  return {
    email,
    token,
    dramaId: seeded.id,
    episodeIds: drama.episodes.map((e: { id: number }) => e.id),
    shotIds: drama.episodes.flatMap((e: { shots: { id: number }[] }) => e.shots.map((s) => s.id)),
    characterIds: people.characters.map((c: { id: number }) => c.id),
  };
}

const pick = <T>(items: readonly T[]): T => items[Math.floor(Math.random() * items.length)]!;

/** One request of the mix: about three reads to one generation. */
async function oneRequest(call: Call, a: Account, negative: string[]): Promise<void> {
  const t = a.token;
  const roll = Math.random();
  if (roll < 0.15) {
    const { balance_yuan } = await call("read", "GET", "/api/platform/balance", t);
    if (typeof balance_yuan === "number" && balance_yuan < 0) negative.push(a.email);
  } else if (roll < 0.3) await call("read", "GET", "/api/dramas", t);
  else if (roll < 0.45) await call("read", "GET", `/api/dramas/${a.dramaId}`, t);
  else if (roll < 0.55) await call("read", "GET", `/api/dramas/shots/${pick(a.shotIds)}/image`, t);
  else if (roll < 0.62) {
    await call("read", "GET", `/api/dramas/episodes/${pick(a.episodeIds)}/script`, t);
  } else if (roll < 0.7) await call("read", "GET", `/api/dramas/${a.dramaId}/characters`, t);
  else if (roll < 0.82) {
    await call("generation", "POST", `/api/dramas/shots/${pick(a.shotIds)}/image`, t, {});
  } else if (roll < 0.88) {
    const character = pick(a.characterIds);
    await call("generation", "POST", `/api/dramas/characters/${character}/image`, t, {});
  } else if (roll < 0.95) {
    await call("generation", "POST", `/api/dramas/episodes/${pick(a.episodeIds)}/script`, t, {});
  } else if (roll < 0.98) {
    await call("generation", "POST", `/api/dramas/${a.dramaId}/gen-all-images`, t, {});
  } else {
    const body = { title: "压测", logline: "一句话故事", episode_count: 2 };
    await call("generation", "POST", "/api/dramas/create", t, body);
  }
}

// ---- the check of the money, from the stored records

interface Ledger {
  email: string;
  spent: number;
  charged: number;
  balance: number;
}

/**
 * Spent: what left the balance. Charged: the price of every finished piece of
 * work — screenplay jobs carry their cost; every finished image or portrait
 * stored one media file, kept even when it was drawn again.
 */
function ledgers(path: string, emails: string[]): Ledger[] {
  const db = new Database(path, { readonly: true });
  try {
    return emails.map((email) => {
      const { id, balance_fen } = db
        .prepare("SELECT id, balance_fen FROM accounts WHERE email = ?")
        .get(email) as { id: number; balance_fen: number };
      const count = (sql: string) => (db.prepare(sql).get(id) as { n: number | null }).n ?? 0;
      const scripts = count(
        `SELECT SUM(j.cost_fen) AS n FROM jobs j JOIN dramas d ON d.id = j.drama_id
         WHERE d.account_id = ? AND j.state = 'done'`,
      );
      const images = count(
        `SELECT COUNT(*) AS n FROM media m JOIN shots s ON m.path LIKE 'shots/' || s.id || '-%'
         JOIN episodes e ON e.id = s.episode_id JOIN dramas d ON d.id = e.drama_id WHERE d.account_id = ?`,
      );
      const portraits = count(
        `SELECT COUNT(*) AS n FROM media m JOIN characters c ON m.path LIKE 'portraits/' || c.id || '-%'
         JOIN dramas d ON d.id = c.drama_id WHERE d.account_id = ?`,
      );
      return {
        email,
        spent: START_BALANCE_FEN - balance_fen,
        charged: scripts + images * IMAGE_PRICE_FEN + portraits * PORTRAIT_PRICE_FEN,
        balance: balance_fen,
      };
    });
  } finally {
    db.close();
  }
}

// ---- figures

function percentile(sorted: readonly number[], p: number): number {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)]!;
}

function latencyLine(name: string, samples: readonly Sample[]): string {
  const ms = samples.map((s) => s.ms).sort((a, b) => a - b);
  const f = (p: number) => percentile(ms, p).toFixed(1).padStart(7);
  return `${name.padEnd(12)} ${String(ms.length).padStart(7)} ${f(50)} ${f(90)} ${f(99)} ${(ms.at(-1) ?? NaN).toFixed(1).padStart(7)}`;
}

async function main(): Promise<number> {
  const folder = mkdtempSync(join(tmpdir(), "localservice-load-"));
  const dbPath = join(folder, "load.db");
  // The service as its own process on a free port, with the database file read back below.
  const service = await startLocalService({ port: 0, db: dbPath, speed: SPEED });
  const { url } = service;
  try {
    const setupSamples: Sample[] = [];
    const setup = client(url, setupSamples);
    const accounts: Account[] = [];
    for (let i = 0; i < Math.ceil(CLIENTS / CLIENTS_PER_ACCOUNT); i++) {
      accounts.push(await setUpAccount(setup, i));
    }

    const samples: Sample[] = [];
    const call = client(url, samples);
    const negative: string[] = [];
    const until = performance.now() + SECONDS * 1000;
    const started = performance.now();
    await Promise.all(
      Array.from({ length: CLIENTS }, async (_, i) => {
        const account = accounts[i % accounts.length]!;
        while (performance.now() < until) await oneRequest(call, account, negative);
      }),
    );
    const elapsed = (performance.now() - started) / 1000;

    await service.stop();
    const money = ledgers(
      dbPath,
      accounts.map((a) => a.email),
    );

    const serverErrors = samples.filter((s) => s.status >= 500).length;
    const broken = samples.filter((s) => s.status === 0).length;
    const unbalanced = money.filter((m) => m.spent !== m.charged);
    const below = money.filter((m) => m.balance < 0).map((m) => m.email);
    console.log(
      `service load: ${CLIENTS} clients × ${SECONDS} s on ${accounts.length} accounts: ` +
        `${samples.length} requests (${(samples.length / elapsed).toFixed(0)}/s), ` +
        `${serverErrors} answered 5xx, ${broken} broken connections`,
    );
    console.log("latency ms     count     p50     p90     p99     max");
    console.log(latencyLine("all", samples));
    console.log(
      latencyLine(
        "reads",
        samples.filter((s) => s.kind === "read"),
      ),
    );
    console.log(
      latencyLine(
        "generations",
        samples.filter((s) => s.kind === "generation"),
      ),
    );
    const spent = money.reduce((sum, m) => sum + m.spent, 0);
    console.log(
      `money: spent = charged on ${money.length - unbalanced.length} of ${money.length} accounts ` +
        `(¥${(spent / 100).toFixed(2)} in all); lowest balance ¥${(Math.min(...money.map((m) => m.balance)) / 100).toFixed(2)}`,
    );
    for (const m of unbalanced)
      console.log(`  ${m.email}: spent ${m.spent} fen, charged ${m.charged}`);
    const failed =
      serverErrors > 0 || broken > 0 || unbalanced.length > 0 || below.length + negative.length > 0;
    console.log(failed ? "service load: FAILED" : "service load: passed");
    return failed ? 1 : 0;
  } finally {
    await service.stop();
    rmSync(folder, { recursive: true, force: true });
  }
}

main().then(
  (code) => process.exit(code),
  (error: unknown) => {
    console.error(`service load: ${error instanceof Error ? error.stack : error}`);
    process.exit(1);
  },
);
