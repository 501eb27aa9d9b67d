import { defineConfig } from "@playwright/test";
import { CHROMIUM, CHROMIUM_FLAGS } from "./chromium.mjs";
import { APP_URL, SERVICE_PORT, SERVICE_URL } from "./fixtures";

// scripts/test-e2e builds the UI into build/e2e-dist with API_BASE_URL pointing
// at SERVICE_URL before Playwright starts.
const appPort = new URL(APP_URL).port;
const speed = process.env.E2E_SERVICE_SPEED ?? "20";

export default defineConfig({
  testDir: "tests",
  outputDir: "test-results",
  // One worker: two cores and one shared service. Tests isolate themselves
  // with unique e-mails, so order does not matter.
  workers: 1,
  fullyParallel: false,
  retries: 0,
  forbidOnly: !!process.env.CI,
  timeout: 60_000,
  expect: { timeout: 10_000 },
  reporter: [["list"]],
  use: {
    baseURL: APP_URL,
    browserName: "chromium",
    headless: true,
    viewport: { width: 1440, height: 900 },
    locale: "zh-CN",
    actionTimeout: 15_000,
    navigationTimeout: 20_000,
    screenshot: "only-on-failure",
    launchOptions: {
      executablePath: CHROMIUM,
      args: CHROMIUM_FLAGS,
    },
  },
  webServer: [
    {
      // The UI comes from the static server below: its pages may call the service.
      command: `npm --prefix ../localservice start -- --port ${SERVICE_PORT} --db :memory: --dev-controls --speed ${speed} --allow-origin ${APP_URL}`,
      url: `${SERVICE_URL}/__dev/outbox?email=ready@example.com`,
      // E2E_REUSE_SERVICE=1: use a service already listening there (it needs
      // --dev-controls), e.g. one kept running while writing specs.
      reuseExistingServer: !!process.env.E2E_REUSE_SERVICE,
      timeout: 180_000,
      stdout: "ignore",
      stderr: "pipe",
    },
    {
      command: `node static-server.mjs ${process.env.E2E_DIST ?? "../build/e2e-dist"} ${appPort}`,
      url: APP_URL,
      reuseExistingServer: false,
      timeout: 30_000,
      stdout: "ignore",
      stderr: "pipe",
    },
  ],
});
