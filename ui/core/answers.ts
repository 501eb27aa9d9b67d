// How screens word a refusal or a request that got no answer.
import type { Answer } from "./api";

/** The service's `error`, or the screen's own fallback when it gives none. */
export function refusal(answer: Answer, fallback: string): string {
  return typeof answer.error === "string" && answer.error !== "" ? answer.error : fallback;
}

/**
 * A request that failed without an answer: no connection, no answer in time, a
 * broken or foreign body. The API client's failures carry their reason in
 * Chinese (core/network.ts), never the engine's own words.
 */
export function connectionFailure(err: unknown): string {
  return "连接失败:" + (err instanceof Error ? err.message : String(err));
}

/**
 * What did not happen and why, for a request that ended without the service's
 * answer: "这部剧没有打开:服务 15 秒内没有回应".
 */
export function notDone(what: string, err: unknown): string {
  return `${what}:${err instanceof Error ? err.message : String(err)}`;
}
