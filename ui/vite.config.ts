/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import { loopback, ports } from "../scripts/ports.mjs";
import { imagePolicy } from "./image-policy.mjs";

// The service's origin is fixed at build time; the shell reads no settings at run time.
const apiBaseUrl = process.env.API_BASE_URL || loopback(ports.service);

export default defineConfig({
  root: import.meta.dirname,
  base: "/",
  define: {
    __API_BASE_URL__: JSON.stringify(apiBaseUrl),
  },
  plugins: [
    imagePolicy(apiBaseUrl),
    {
      // The connection to the service is opened while the page starts and the person types,
      // so signing in does not wait for it. Anonymous, as the page's fetches to it are.
      name: "preconnect-service",
      transformIndexHtml: () => [
        {
          tag: "link",
          attrs: { rel: "preconnect", href: apiBaseUrl, crossorigin: "anonymous" },
          injectTo: "head",
        },
      ],
    },
  ],
  oxc: {
    jsx: { runtime: "automatic" },
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    sourcemap: false,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: false,
    // The shell embeds exactly index.html, one script and one style sheet.
    rolldownOptions: {
      output: {
        codeSplitting: false,
        entryFileNames: "assets/index-[hash:8].js",
        chunkFileNames: "assets/index-[hash:8].js",
        assetFileNames: "assets/index-[hash:8][extname]",
      },
    },
  },
  server: { port: ports.devServer, strictPort: true, host: "127.0.0.1" },
  test: {
    environment: "jsdom",
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**"],
    restoreMocks: true,
  },
});
