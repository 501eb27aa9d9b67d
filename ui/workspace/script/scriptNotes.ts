// What the script view says about an episode's text: text the service does not
// hold yet, the message of a failed save, and a previous version kept on disk.

import type { PreviousScript, UnsavedNote } from "../model/state";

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
 * is saved when they leave the editor, as always) and it is on disk.
 */
export function unsavedNoteText(note: UnsavedNote, today?: Date): string | undefined {
  const since = draftTime(note.since, today);
  if (note.failed && note.unwritten) {
    return `本集剧本没有保存到服务端,${since} 起的修改也没能写入本机草稿。请先不要关闭程序,修改会在离开编辑器、重新打开本集或服务恢复时再次保存。`;
  }
  if (note.failed) {
    return `本集剧本没有保存到服务端。${since} 起的修改已作为草稿保留在本机,会在离开编辑器、重新打开本集或服务恢复时再次保存。`;
  }
  if (note.unwritten) {
    return `${since} 起的修改没能写入本机草稿,程序意外退出时会丢失。离开编辑器时会保存到服务端。`;
  }
  if (note.restored) {
    return `本集有未保存的修改:这是 ${since} 留在本机的草稿,与服务端的剧本不同。离开编辑器时会保存。`;
  }
  return undefined;
}

/** The offer of the text a service answer replaced, until the next edit. */
export function previousScriptText(previous: PreviousScript, today?: Date): string {
  return `本集剧本在 ${draftTime(previous.since, today)} 换成了服务端的新版本,之前的版本保留在本机。`;
}

/** Said once when a save of an episode's screenplay fails. */
export function notSavedMessage(episodeName: string, reason: string): string {
  return (
    `「${episodeName}」的剧本没有保存到服务端(${reason})。` +
    "你写的内容已作为草稿保留在本机,会在离开编辑器、重新打开本集或服务恢复时再次保存。"
  );
}
