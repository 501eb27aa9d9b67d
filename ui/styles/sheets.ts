/** A sheet's top-level rules; none for a sheet of another origin, which keeps them to itself. */
export function rulesOf(sheet: CSSStyleSheet): CSSRule[] {
  try {
    return Array.from(sheet.cssRules);
  } catch {
    return []; // ours are all same-origin
  }
}
