import { createHash, randomBytes, scrypt, timingSafeEqual } from "node:crypto";
import { promisify } from "node:util";

// How secrets are kept: passwords as salted scrypt hashes, verification codes
// and session tokens as their SHA-256.

const scryptAsync = promisify(scrypt) as (pw: string, salt: Buffer, len: number) => Promise<Buffer>;

export const sha256 = (value: string): string => createHash("sha256").update(value).digest("hex");

/** Whether `value` hashes to the stored hex SHA-256, compared in constant time. */
export const sha256Matches = (value: string, storedHex: string): boolean =>
  timingSafeEqual(Buffer.from(sha256(value), "hex"), Buffer.from(storedHex, "hex"));

export async function hashPassword(password: string): Promise<{ salt: string; hash: string }> {
  const salt = randomBytes(16);
  const hash = await scryptAsync(password, salt, 32);
  return { salt: salt.toString("hex"), hash: hash.toString("hex") };
}

export interface StoredPassword {
  password_salt: string;
  password_hash: string;
}

/** Checked against when the address is unknown, so that costs the same scrypt work. */
export const NO_ACCOUNT: StoredPassword = {
  password_salt: randomBytes(16).toString("hex"),
  password_hash: randomBytes(32).toString("hex"),
};

export async function passwordMatches(password: string, row: StoredPassword): Promise<boolean> {
  const hash = await scryptAsync(password, Buffer.from(row.password_salt, "hex"), 32);
  return timingSafeEqual(hash, Buffer.from(row.password_hash, "hex"));
}
