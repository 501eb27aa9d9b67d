// The page's image policy, written into the entry page by the build (vite.config.ts).

/**
 * Where the page may load images from: its own files, inline data, and secure addresses.
 * A service reached over plain HTTP (the local stand-in) adds its own origin and no other,
 * so a page that talks to an HTTPS service never shows an `http:` or `file:` image.
 */
export function imageSources(apiBaseUrl) {
  const sources = ["'self'", "data:", "https:"];
  const api = new URL(apiBaseUrl);
  if (api.protocol === "http:") sources.push(api.origin);
  return sources.join(" ");
}

/** A Vite plugin that puts the image policy first in the entry page's head. */
export function imagePolicy(apiBaseUrl) {
  return {
    name: "plotloom-image-policy",
    transformIndexHtml: () => [
      {
        tag: "meta",
        attrs: {
          "http-equiv": "Content-Security-Policy",
          content: `img-src ${imageSources(apiBaseUrl)}`,
        },
        injectTo: "head-prepend",
      },
    ],
  };
}
