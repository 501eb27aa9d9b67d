import { useState, type CSSProperties } from "react";

/** The query the shell loads the page with after its web process ended under it. */
const RESTARTED = "?restarted";

interface Address {
  location: { search: string; pathname: string; hash: string };
  history: { replaceState(data: unknown, unused: string, url: string): void };
}

/**
 * Whether this page is the shell's reload after the page before it ended (a crash, a kill);
 * the flag leaves the address, so it is said once.
 */
export function takeRestartFlag(page: Address): boolean {
  if (page.location.search !== RESTARTED) return false;
  page.history.replaceState(null, "", page.location.pathname + page.location.hash);
  return true;
}

const NOTICE_STYLE: CSSProperties = {
  position: "fixed",
  left: "50%",
  bottom: 24,
  transform: "translateX(-50%)",
  zIndex: 1000,
  display: "flex",
  alignItems: "center",
  gap: 12,
  padding: "8px 8px 8px 14px",
  background: "var(--s4)",
  border: "1px solid var(--line3)",
  borderRadius: 8,
  color: "var(--txt)",
  fontSize: 12.5,
};

/** Says that the page was restarted; the session and the drafts were kept by the shell. */
export function RestartNotice() {
  const [open, setOpen] = useState(true);
  if (!open) return null;
  return (
    <div className="restart-note" role="status" style={NOTICE_STYLE}>
      页面意外中止，已重新启动
      <button className="btn-ghost" style={{ padding: "5px 12px" }} onClick={() => setOpen(false)}>
        知道了
      </button>
    </div>
  );
}
