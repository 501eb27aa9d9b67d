import type { ReactNode } from "react";
import type { ImageState } from "../model/records";
import { imageOf, isGenerating } from "./imageStates";
import { RemoteImage } from "./RemoteImage";

export interface ImageFaceProps {
  /** The image's entry in `shotImages` or `portraits`. */
  state: ImageState | undefined;
  /** No image yet, or an address that does not load. */
  placeholder: ReactNode;
  /** While it is being generated; the placeholder when not given. */
  generating?: ReactNode;
}

/** The face of a shot image or a portrait wherever one is shown: the image, the generating face, or the placeholder. */
export function ImageFace({ state, placeholder, generating = placeholder }: ImageFaceProps) {
  const image = imageOf(state);
  if (image) return <RemoteImage src={image} fallback={placeholder} />;
  return <>{isGenerating(state) ? generating : placeholder}</>;
}

/** The entry of an image known only by its address (none: no image). */
export function doneImage(image: string | undefined): ImageState | undefined {
  return image ? { status: "done", image } : undefined;
}
