import { useState, type ReactNode } from "react";

/**
 * An image shown straight from the address the service gave. An address that
 * does not load shows `fallback` (the view's placeholder) instead of the
 * browser's broken-image icon.
 */
export function RemoteImage({ src, fallback }: { src: string; fallback: ReactNode }) {
  const [brokenSrc, setBrokenSrc] = useState<string | null>(null);
  if (brokenSrc === src) return <>{fallback}</>;
  return <img src={src} alt="" onError={() => setBrokenSrc(src)} />;
}
