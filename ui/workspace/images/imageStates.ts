// Reading the image state of a shot or a portrait (entries of `shotImages`
// or `portraits`) and the status answers that change it.

import type { ImageStatusAnswer } from "../../core/api";
import type { ImageState } from "../model/records";

export type ImageMap = Readonly<Record<string, ImageState>>;

/**
 * What a status answer (`imageStatus`, `charImageStatus`) means: finished with
 * an image, failed, or still working (null). Only `status` and `image` count.
 */
export function statusOutcome(reply: ImageStatusAnswer): ImageState | null {
  if (reply.status === "done" && reply.image) return { status: "done", image: reply.image };
  if (reply.status === "failed") return { status: "failed" };
  return null;
}

// The words by which a status answer says the work is under way.
const WORKING = new Set(["generating", "queued", "running", "pending"]);

/** The status says the service is working on the image (started, not finished). */
export function isWorking(reply: ImageStatusAnswer): boolean {
  return reply.status !== undefined && WORKING.has(reply.status);
}

/** The address to show, when the entry is "done" with an image. */
export function imageOf(state: ImageState | undefined): string | undefined {
  return state?.status === "done" ? state.image : undefined;
}

export function isGenerating(state: ImageState | undefined): boolean {
  return state?.status === "generating";
}
