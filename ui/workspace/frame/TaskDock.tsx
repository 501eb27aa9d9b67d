import { pressable } from "../../widgets/pressable";
import type { TaskEntry } from "../model/records";
import { runningCount } from "../model/selectors";
import type { WorkspaceState } from "../model/state";
import type { WorkspaceStore } from "../model/store";

const DEFAULT_SUBS: Record<TaskEntry["state"], string> = {
  run: "gpt-image-2 · 生成中",
  done: "完成",
  fail: "失败",
};

const STATE_MARKS: Record<TaskEntry["state"], string> = { run: "…", done: "✓", fail: "✕" };

/** The task drawer along the bottom of the middle column. */
export function TaskDock({ store, state }: { store: WorkspaceStore; state: WorkspaceState }) {
  const running = runningCount(state);
  const done = state.tasks.filter((t) => t.state === "done").length;
  return (
    <div className={state.dockOpen ? "dock open" : "dock"}>
      <div className="dh" {...pressable(() => store.toggleDock())} aria-expanded={state.dockOpen}>
        <div className="tt">{running > 0 && <span className="ms" />} 任务中心</div>
        <div className="su">
          <b>{running}</b> 进行中 · {done} 已完成
        </div>
        <div className="sp" />
        <span className="cv" aria-hidden="true">
          ▲
        </span>
      </div>
      {/* The header's counts, spoken when they change (a button's text is not). */}
      <span className="sr-only" role="status">
        {running} 进行中 · {done} 已完成
      </span>
      {state.dockOpen && (
        // Focusable, so that the keyboard scrolls a long list.
        <div
          className="db"
          tabIndex={0}
          aria-label="任务列表"
          role={state.tasks.length > 0 ? "list" : undefined}
        >
          {state.tasks.length === 0 ? (
            <div className="empty-hint">暂无任务</div>
          ) : (
            // Entries are told apart by position: two may share an id.
            state.tasks.map((task, position) => (
              <div key={position} className={`job ${task.state}`} role="listitem">
                <div className="ji img">{task.icon ?? "🖼"}</div>
                <div className="jf">
                  <div className="jt">{task.title}</div>
                  <div className="js">{task.sub ?? DEFAULT_SUBS[task.state]}</div>
                </div>
                <div className="jst">{STATE_MARKS[task.state]}</div>
              </div>
            ))
          )}
        </div>
      )}
    </div>
  );
}
