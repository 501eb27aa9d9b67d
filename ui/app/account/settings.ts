// What the settings dialog shows and sends, as plain data: loading an
// `auth.getSettings` answer into the form and building the save body.
import type { SettingsAnswer, VideoChannel } from "../../core/api";

export interface SettingsForm {
  channels: VideoChannel[];
  email: string;
  balance: number;
  nickname: string;
  channelId: string;
  ratio: string;
  resolution: string;
  duration: number;
  style: string;
  quality: string;
}

export const INITIAL_SETTINGS: SettingsForm = {
  channels: [],
  email: "",
  balance: 0,
  nickname: "",
  channelId: "",
  ratio: "9:16",
  resolution: "720p",
  duration: 5,
  style: "",
  quality: "standard",
};

/** A stored value counts only when present and not empty or 0. */
function stored<T extends string | number>(value: T | null | undefined, fallback: T): T {
  return value === undefined || value === null || value === "" || value === 0 ? fallback : value;
}

/** The form after loading; a refusal keeps the initial values. */
export function settingsFromAnswer(answer: SettingsAnswer): SettingsForm {
  if (answer.ok !== true) return INITIAL_SETTINGS;
  // Odd entries (null, text) would break the channel select; they are skipped.
  const channels = Array.isArray(answer.video_channels)
    ? answer.video_channels.filter((c) => typeof c === "object" && c !== null)
    : [];
  const profile = answer.profile ?? {};
  const video = answer.settings?.video ?? {};
  const image = answer.settings?.image ?? {};
  const defaultChannel = channels.find((c) => c.is_default === true) ?? channels[0];
  const init = INITIAL_SETTINGS;
  return {
    channels,
    email: profile.email || "",
    // Shown with two decimals: anything but a number would break the dialog.
    balance: typeof profile.balance_yuan === "number" ? profile.balance_yuan : 0,
    nickname: profile.display_name || "",
    // A stored channel is kept even when it is no longer listed.
    channelId: video.channel_id || defaultChannel?.id || "",
    ratio: stored(video.ratio, init.ratio),
    resolution: stored(video.resolution, init.resolution),
    duration: stored(video.duration, init.duration),
    style: stored(image.style, init.style),
    quality: stored(image.quality, init.quality),
  };
}

/** The `auth.saveSettings` body, members in the order the service documents. */
export function settingsBody(form: SettingsForm) {
  return {
    settings: {
      video: {
        channel_id: form.channelId === "" ? null : form.channelId,
        ratio: form.ratio,
        resolution: form.resolution,
        // An emptied number field reads as NaN; 0 is no length either.
        duration: form.duration === 0 || Number.isNaN(form.duration) ? 5 : form.duration,
      },
      image: { style: form.style, quality: form.quality },
    },
    display_name: form.nickname,
  };
}
