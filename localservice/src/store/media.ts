import { randomBytes } from "node:crypto";
import type { Db } from "./db.js";

// Every generated image, served from /media/<path>.

/** A random part for image runs and media names. */
export const newRun = (): string => randomBytes(8).toString("hex");

/** Stores an SVG under a fresh name in `folder`; answers its media path. */
export function storeMedia(db: Db, folder: string, id: number, svg: string): string {
  const path = `${folder}/${id}-${newRun()}.svg`;
  db.prepare("INSERT INTO media (path, content_type, body) VALUES (?, 'image/svg+xml', ?)").run(
    path,
    svg,
  );
  return path;
}

export const mediaByPath = (db: Db, path: string) =>
  db.prepare("SELECT content_type AS contentType, body FROM media WHERE path = ?").get(path) as
    { contentType: string; body: string } | undefined;
