// What the script view says about text the service does not hold yet.

import type { UnsavedNote } from "../model/state";

/** "14:05" today, "12月3日 14:05" on another day, in the page's time zone. */
export function draftTime(ms: number, today: Date = new Date()): string {
  const at = new Date(ms);
  const clock = `${String(at.getHours()).padStart(2, "0")}:${String(at.getMinutes()).padStart(2, "0")}`;
  const sameDay =
    at.getFullYear() === today.getFullYear() &&
    at.getMonth() === today.getMonth() &&
    at.getDate() === today.getDate();
  return sameDay ? clock : `${at.getMonth() + 1}月${at.getDate()}日 ${clock}`;
}

/**
 * The note over the editor; none while the person is simply typing (the text
 * is saved when they leave the editor, as always).
 */
export function unsavedNoteText(note: UnsavedNote, today?: Date): string | undefined {
  const since = draftTime(note.since, today);
  if (note.failed) {
    return `本集剧本没有保存到服务端。${since} 起的修改已作为草稿保留在本机,会在离开编辑器、重新打开本集或服务恢复时再次保存。`;
  }
  if (note.restored) {
    return `本集有未保存的修改:这是 ${since} 留在本机的草稿,与服务端的剧本不同。离开编辑器时会保存。`;
  }
  return undefined;
}
