import type { Context } from "../context.js";
import { refuse } from "../errors.js";
import { toYuan } from "../money.js";
import { saveProfile } from "../store/accounts.js";
import { balanceFen } from "../store/balances.js";
import type { AccountRow } from "../store/rows.js";
import { text, type Body } from "../validate.js";

// What a signed-in account reads and changes of its own: balance, profile, settings.

export function balance(ctx: Context, account: AccountRow): object {
  return {
    display_name: account.display_name,
    email: account.email,
    balance_yuan: toYuan(balanceFen(ctx.db, account.id)),
  };
}

export const VIDEO_CHANNELS = [
  { id: "seedance", label: "Seedance 2.0", is_default: true },
  { id: "kling", label: "可灵 2.1", is_default: false },
  { id: "hailuo", label: "海螺 02", is_default: false },
];

export function getSettings(ctx: Context, account: AccountRow): object {
  const answer: Record<string, unknown> = {
    video_channels: VIDEO_CHANNELS,
    profile: {
      email: account.email,
      display_name: account.display_name,
      balance_yuan: toYuan(balanceFen(ctx.db, account.id)),
    },
  };
  if (account.settings_json) answer.settings = JSON.parse(account.settings_json);
  return answer;
}

const MAX_SETTINGS_CHARS = 4000;

export function saveSettings(ctx: Context, account: AccountRow, body: Body): object {
  const settings = body.settings;
  if (settings !== undefined) {
    if (settings === null || typeof settings !== "object" || Array.isArray(settings)) {
      return refuse("设置格式错误");
    }
    for (const part of ["video", "image"]) {
      const value = (settings as Body)[part];
      if (
        value !== undefined &&
        (value === null || typeof value !== "object" || Array.isArray(value))
      ) {
        return refuse("设置格式错误");
      }
    }
  }
  const displayName =
    body.display_name === undefined
      ? account.display_name
      : text(body.display_name, { max: 32, message: "昵称需为 1 到 32 个字" });
  const settingsJson = settings === undefined ? account.settings_json : JSON.stringify(settings);
  if (settingsJson && settingsJson.length > MAX_SETTINGS_CHARS) return refuse("设置内容过长");
  saveProfile(ctx.db, account.id, displayName, settingsJson);
  return {};
}
