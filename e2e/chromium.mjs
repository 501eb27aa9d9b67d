// Debian's Chromium (Playwright's own browser downloads are unreachable) and the flags every
// run of it here takes: without the background-networking ones it keeps calling out into a
// network that is closed. Shared by the browser tests and the benchmarks.
export const CHROMIUM = "/usr/bin/chromium";
export const CHROMIUM_FLAGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];
