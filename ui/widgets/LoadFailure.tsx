// A load that did not happen, said where its content would be, with "重试".
// The screen tries again by itself too (core/recovery.ts); while an attempt is
// out the button waits.

export interface LoadFailureProps {
  message: string;
  retrying: boolean;
  onRetry: () => void;
}

export function LoadFailure({ message, retrying, onRetry }: LoadFailureProps) {
  return (
    <div className="center load-fail">
      <div className="lf-in">
        <div className="lf-msg" role="alert">
          {message}
        </div>
        <div className="lf-sub">服务恢复后会自动重新加载</div>
        <button className="btn-ghost" disabled={retrying} onClick={onRetry}>
          {retrying ? "重试中…" : "重试"}
        </button>
      </div>
    </div>
  );
}
