import Database from "better-sqlite3";
import { mkdirSync } from "node:fs";
import { dirname } from "node:path";

export type Db = Database.Database;

// Foreign keys cascade so that a drama takes its episodes, shots, characters
// and jobs with it. The balance can never go below zero, whatever the code does.
// Ids are never reused (AUTOINCREMENT): a page still polling a shot that a new
// split replaced must not start reading another shot's state.
const SCHEMA = `
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL,
  password_salt TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  verified INTEGER NOT NULL DEFAULT 0,
  code_hash TEXT,
  code_expires_at INTEGER,
  code_attempts INTEGER NOT NULL DEFAULT 0,
  balance_fen INTEGER NOT NULL CHECK (balance_fen >= 0),
  settings_json TEXT,
  created_at INTEGER NOT NULL
);
-- Verification codes sent and wrong codes tried, per account, for rate limits.
CREATE TABLE IF NOT EXISTS attempts (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS attempts_by_account ON attempts (account_id, kind, at);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS outbox (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL,
  code TEXT NOT NULL,
  sent_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS dramas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  logline TEXT NOT NULL,
  genre_json TEXT NOT NULL,
  tone TEXT,
  episode_count INTEGER NOT NULL,
  duration_sec INTEGER NOT NULL,
  seed INTEGER NOT NULL,
  cast_json TEXT NOT NULL,
  style_prompt TEXT NOT NULL DEFAULT '',
  cover_path TEXT,
  cover_pending INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS episodes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  drama_id INTEGER NOT NULL REFERENCES dramas(id) ON DELETE CASCADE,
  episode_no INTEGER NOT NULL,
  title TEXT NOT NULL,
  synopsis TEXT NOT NULL,
  status TEXT NOT NULL,
  script TEXT
);
CREATE INDEX IF NOT EXISTS episodes_by_drama ON episodes (drama_id, episode_no, id);
CREATE TABLE IF NOT EXISTS shots (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  episode_id INTEGER NOT NULL REFERENCES episodes(id) ON DELETE CASCADE,
  shot_no INTEGER NOT NULL,
  scene TEXT NOT NULL,
  dialogue TEXT NOT NULL,
  visual_prompt TEXT NOT NULL,
  camera TEXT NOT NULL,
  duration_sec INTEGER NOT NULL,
  status TEXT NOT NULL,
  image_state TEXT NOT NULL DEFAULT 'none',
  image_run TEXT,
  image_path TEXT
);
-- A drama's shots are read episode by episode, in order, without sorting them.
CREATE INDEX IF NOT EXISTS shots_by_episode ON shots (episode_id, shot_no, id);
CREATE TABLE IF NOT EXISTS characters (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  drama_id INTEGER NOT NULL REFERENCES dramas(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  role_type TEXT NOT NULL,
  age INTEGER,
  appearance_prompt TEXT NOT NULL,
  voice TEXT NOT NULL,
  image_state TEXT NOT NULL DEFAULT 'none',
  image_run TEXT,
  image_path TEXT
);
CREATE TABLE IF NOT EXISTS jobs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  drama_id INTEGER NOT NULL REFERENCES dramas(id) ON DELETE CASCADE,
  episode_id INTEGER REFERENCES episodes(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  title TEXT NOT NULL,
  state TEXT NOT NULL,
  cost_fen INTEGER,
  error TEXT
);
CREATE TABLE IF NOT EXISTS media (
  path TEXT PRIMARY KEY,
  content_type TEXT NOT NULL,
  body TEXT NOT NULL
);
`;

export function openDb(path: string): Db {
  if (path !== ":memory:") mkdirSync(dirname(path), { recursive: true, mode: 0o700 });
  const db = new Database(path);
  if (path !== ":memory:") db.pragma("journal_mode = WAL");
  db.pragma("foreign_keys = ON");
  db.exec(SCHEMA);
  return db;
}

/** Every table, children first, for the development reset. */
export function wipe(db: Db): void {
  db.transaction(() => {
    for (const table of [
      "media",
      "jobs",
      "characters",
      "shots",
      "episodes",
      "dramas",
      "outbox",
      "attempts",
      "sessions",
      "accounts",
    ]) {
      db.prepare(`DELETE FROM ${table}`).run();
    }
  })();
}
