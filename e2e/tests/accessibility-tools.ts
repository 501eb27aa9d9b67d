/**
 * Tools of the accessibility tests: axe-core run inside the page, and keyboard moves that
 * stand in for a person without a mouse (Tab to a control, arrows inside a list, checks of
 * where focus is).
 */
import { expect, type Locator, type Page } from "@playwright/test";
import { readFileSync } from "node:fs";
import { mkdir, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { join } from "node:path";
import { ARTIFACTS_DIR } from "../fixtures";

const AXE_SOURCE = readFileSync(
  createRequire(import.meta.url).resolve("axe-core/axe.min.js"),
  "utf8",
);

export interface Violation {
  id: string;
  impact: string;
  /** One selector per element found. */
  targets: string[];
}

/**
 * axe-core's critical and serious violations on the page as it is now. Contrast is left out:
 * the colours are the theme's and stay.
 */
export async function axeViolations(page: Page): Promise<Violation[]> {
  const loaded = await page.evaluate(() => "axe" in window);
  if (!loaded) await page.evaluate(AXE_SOURCE);
  const all = await page.evaluate(async () => {
    const axe = (window as unknown as { axe: { run: Function } }).axe;
    const result = await axe.run(document, {
      resultTypes: ["violations"],
      rules: { "color-contrast": { enabled: false } },
    });
    return (
      result.violations as { id: string; impact: string; nodes: { target: string[] }[] }[]
    ).map((v) => ({
      id: v.id,
      impact: v.impact,
      targets: v.nodes.map((n) => n.target.join(" ")),
    }));
  });
  return all.filter((v) => v.impact === "critical" || v.impact === "serious");
}

/** Writes a JSON report to e2e/artifacts/accessibility/. */
export async function writeReport(name: string, report: unknown): Promise<void> {
  const dir = join(ARTIFACTS_DIR, "accessibility");
  await mkdir(dir, { recursive: true });
  await writeFile(join(dir, `${name}.json`), JSON.stringify(report, null, 2) + "\n");
}

/** True when the element of `target` has focus. */
export async function hasFocus(target: Locator): Promise<boolean> {
  return target
    .first()
    .evaluate((el) => el === document.activeElement)
    .catch(() => false);
}

/** A short description of the focused element, for messages. */
export async function focusedElement(page: Page): Promise<string> {
  return page.evaluate(() => {
    const el = document.activeElement;
    if (!el || el === document.body) return "(body)";
    const text = (el.getAttribute("aria-label") ?? el.textContent ?? "").trim().slice(0, 24);
    return `${el.tagName.toLowerCase()}.${[...el.classList].join(".")} "${text}"`;
  });
}

/** True while focus is on `container` or inside it. */
export async function focusWithin(page: Page, container: string): Promise<boolean> {
  return page.evaluate((selector) => {
    const root = document.querySelector(selector);
    return !!root && root.contains(document.activeElement);
  }, container);
}

/**
 * Presses Tab (Shift+Tab when `backwards`) until `target` has focus; fails after `limit` presses.
 */
export async function tabTo(page: Page, target: Locator, limit = 40, backwards = false) {
  for (let presses = 0; presses <= limit; presses++) {
    if (await hasFocus(target)) return;
    await page.keyboard.press(backwards ? "Shift+Tab" : "Tab");
  }
  throw new Error(`Tab never reached ${target}; focus is on ${await focusedElement(page)}`);
}

/**
 * Tabs into a list or grid (any of `items`) and then moves with the arrow keys until `target`,
 * one of the items, has focus.
 */
export async function arrowTo(page: Page, items: Locator, target: Locator, limit = 40) {
  for (let presses = 0; presses <= limit; presses++) {
    const inList = await items.evaluateAll((els) => els.includes(document.activeElement!));
    if (inList) break;
    if (presses === limit) throw new Error(`Tab never reached ${items}`);
    await page.keyboard.press("Tab");
  }
  // Up and Down move by rows where the items wrap into a grid: after them the first row, from
  // which Right and Left walk the items in order.
  for (const key of ["ArrowDown", "ArrowUp", "ArrowRight", "ArrowLeft"]) {
    for (let presses = 0; presses < 40; presses++) {
      if (await hasFocus(target)) return;
      await page.keyboard.press(key);
    }
  }
  throw new Error(
    `the arrow keys never reached ${target}; focus is on ${await focusedElement(page)}`,
  );
}

/**
 * Checks that focus stays inside `container` over `presses` Tabs forward and as many back.
 */
export async function expectTrapped(page: Page, container: string, presses = 25) {
  for (const key of ["Tab", "Shift+Tab"]) {
    for (let i = 0; i < presses; i++) {
      await page.keyboard.press(key);
      if (!(await focusWithin(page, container))) {
        throw new Error(`${key} ${i + 1} left ${container} for ${await focusedElement(page)}`);
      }
    }
  }
}

/** Waits until focus is inside `container`. */
export async function expectFocusWithin(page: Page, container: string) {
  await expect
    .poll(() => focusWithin(page, container), {
      message: `focus inside ${container}`,
      timeout: 3_000,
    })
    .toBe(true);
}

/** Waits until `target` has focus. */
export async function expectFocused(target: Locator) {
  await expect
    .poll(() => hasFocus(target), { message: `focus on ${target}`, timeout: 3_000 })
    .toBe(true);
}
