// How screens word a refusal or a request that got no answer.
import type { Answer } from "./api";

/** The service's `error`, or the screen's own fallback when it gives none. */
export function refusal(answer: Answer, fallback: string): string {
  return typeof answer.error === "string" && answer.error !== "" ? answer.error : fallback;
}

/** A request that failed without an answer: no connection, or a body that is not JSON. */
export function connectionFailure(err: unknown): string {
  return "连接失败:" + (err instanceof Error ? err.message : String(err));
}
