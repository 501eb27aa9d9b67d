// Reading the image state of a shot or a portrait (entries of `shotImages`
// or `portraits`) and the status replies that change it.

import type { ImageState } from "./records";

export type ImageMap = Readonly<Record<string, ImageState>>;

/**
 * What a status reply (`imageStatus`, `charImageStatus`) means: finished with
 * an image, failed, or still working (null). Only `status` and `image` count.
 */
export function statusOutcome(reply: unknown): ImageState | null {
  if (typeof reply !== "object" || reply === null) return null;
  const { status, image } = reply as { status?: unknown; image?: unknown };
  if (status === "done" && typeof image === "string" && image !== "") {
    return { status: "done", image };
  }
  if (status === "failed") return { status: "failed" };
  return null;
}

/** The address to show, when the entry is "done" with an image. */
export function imageOf(state: ImageState | undefined): string | undefined {
  return state?.status === "done" ? state.image : undefined;
}

export function isGenerating(state: ImageState | undefined): boolean {
  return state?.status === "generating";
}
