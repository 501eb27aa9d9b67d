import { refuse } from "./errors.js";

/** A parsed JSON request body: always an object (an absent body reads as {}). */
export type Body = Record<string, unknown>;

/** Deeper than any request the client sends; deeper ones cannot be stored or answered. */
export const MAX_JSON_DEPTH = 32;

/** How deeply arrays and objects nest in JSON text (brackets inside strings do not count). */
export function jsonDepth(raw: string): number {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < raw.length; i++) {
    const c = raw.charCodeAt(i);
    if (inString) {
      if (c === 0x5c)
        i++; // backslash: skip the escaped character
      else if (c === 0x22) inString = false;
    } else if (c === 0x22) inString = true;
    else if (c === 0x5b || c === 0x7b) deepest = Math.max(deepest, ++depth);
    else if (c === 0x5d || c === 0x7d) depth--;
  }
  return deepest;
}

export function parseBody(raw: string): Body | undefined {
  if (raw.trim() === "") return {};
  if (jsonDepth(raw) > MAX_JSON_DEPTH) return undefined;
  try {
    const value: unknown = JSON.parse(raw);
    if (value !== null && typeof value === "object" && !Array.isArray(value)) return value as Body;
  } catch {
    // answered as a malformed request below
  }
  return undefined;
}

/** Length in characters as a person counts them (code points, not UTF-16 units). */
export const charLength = (text: string): number => [...text].length;

interface TextRule {
  min?: number;
  max: number;
  trim?: boolean;
  message: string;
  /** When the text is there but too long; `message` otherwise. */
  tooLong?: string;
}

/** A required string within the given length; refuses with `message` otherwise. */
export function text(value: unknown, rule: TextRule): string {
  if (typeof value !== "string") return refuse(rule.message);
  const result = rule.trim === false ? value : value.trim();
  const length = charLength(result);
  if (length > rule.max) return refuse(rule.tooLong ?? rule.message);
  if (length < (rule.min ?? 1)) return refuse(rule.message);
  return result;
}

/** An optional value: undefined and null read as absent. */
export function optional<T>(value: unknown, read: (value: unknown) => T): T | undefined {
  return value === undefined || value === null ? undefined : read(value);
}

export function integer(value: unknown, min: number, max: number, message: string): number {
  if (typeof value !== "number" || !Number.isInteger(value) || value < min || value > max) {
    return refuse(message);
  }
  return value;
}

export function finite(value: unknown, min: number, max: number, message: string): number {
  if (typeof value !== "number" || !Number.isFinite(value) || value < min || value > max) {
    return refuse(message);
  }
  return value;
}

/** Ids in paths are our own positive integers; anything else names nothing. */
export function pathId(raw: string | undefined, message: string): number {
  if (raw === undefined || !/^[1-9][0-9]{0,14}$/.test(raw)) return refuse(message);
  return Number(raw);
}

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function email(value: unknown): string {
  const result = text(value, { max: 254, message: "请填写正确的邮箱" });
  if (!EMAIL.test(result)) return refuse("请填写正确的邮箱");
  return result.toLowerCase();
}
