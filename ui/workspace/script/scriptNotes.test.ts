import { describe, expect, it } from "vitest";
import { draftTime, previousScriptText, unsavedNoteText } from "./scriptNotes";

describe("the note over unsaved text", () => {
  const today = new Date(2026, 11, 15, 18, 0);
  it.each([
    [new Date(2026, 11, 15, 9, 5), "09:05"],
    [new Date(2026, 11, 14, 23, 59), "12月14日 23:59"],
    [new Date(2025, 11, 15, 9, 5), "12月15日 09:05"], // a year ago is not today
  ])("%s reads %s", (at, text) => {
    expect(draftTime(at.getTime(), today)).toBe(text);
  });

  it("says a failure or a draft from disk, and nothing while the person types", () => {
    const since = new Date(2026, 11, 15, 9, 5).getTime();
    expect(unsavedNoteText({ since, failed: true, restored: true }, today)).toBe(
      "本集剧本没有保存到服务端。09:05 起的修改已作为草稿保留在本机,会在离开编辑器、重新打开本集或服务恢复时再次保存。",
    );
    expect(unsavedNoteText({ since, failed: false, restored: true }, today)).toBe(
      "本集有未保存的修改:这是 09:05 留在本机的草稿,与服务端的剧本不同。离开编辑器时会保存。",
    );
    expect(unsavedNoteText({ since, failed: false, restored: false }, today)).toBeUndefined();
  });

  it("says a draft that could not be written, alone and with a failed save", () => {
    const since = new Date(2026, 11, 15, 9, 5).getTime();
    expect(unsavedNoteText({ since, failed: false, restored: false, unwritten: true }, today)).toBe(
      "09:05 起的修改没能写入本机草稿,程序意外退出时会丢失。离开编辑器时会保存到服务端。",
    );
    expect(unsavedNoteText({ since, failed: true, restored: false, unwritten: true }, today)).toBe(
      "本集剧本没有保存到服务端,09:05 起的修改也没能写入本机草稿。请先不要关闭程序,修改会在离开编辑器、重新打开本集或服务恢复时再次保存。",
    );
  });

  it("says from when a previous version is", () => {
    const since = new Date(2026, 11, 14, 21, 30).getTime();
    expect(previousScriptText({ since }, today)).toBe(
      "本集剧本在 12月14日 21:30 换成了服务端的新版本,之前的版本保留在本机。",
    );
  });
});
