import { useCallback, useRef } from "react";

interface Caret {
  episode: string;
  start: number;
  end: number;
}

/**
 * Where the caret goes when the editor opens for `episode` with `length` characters: where it
 * was when that episode's editor was left, else at the end.
 */
export function caretOnOpen(last: Caret | undefined, episode: string, length: number) {
  if (!last || last.episode !== episode) return { start: length, end: length };
  return { start: Math.min(last.start, length), end: Math.min(last.end, length) };
}

/**
 * The editor's caret across 编辑原文 and 预览: the toggle asks for focus, the editor that then
 * opens takes it with the caret put back, and leaving the editor notes where the caret was.
 */
export function useEditorCaret(episode: string) {
  const last = useRef<Caret | undefined>(undefined);
  const wanted = useRef(false);
  const episodeNow = useRef(episode);
  episodeNow.current = episode;
  const editorRef = useCallback((editor: HTMLTextAreaElement | null) => {
    if (!editor || !wanted.current) return;
    wanted.current = false;
    const { start, end } = caretOnOpen(last.current, episodeNow.current, editor.value.length);
    editor.focus();
    editor.setSelectionRange(start, end);
  }, []);
  const focusOnOpen = useCallback(() => {
    wanted.current = true;
  }, []);
  const remember = useCallback((editor: HTMLTextAreaElement) => {
    last.current = {
      episode: episodeNow.current,
      start: editor.selectionStart,
      end: editor.selectionEnd,
    };
  }, []);
  return { editorRef, focusOnOpen, remember };
}
