import { memo } from "react";
import { pressable } from "../../widgets/pressable";
import { useSelected } from "../../widgets/useStore";
import type { TaskEntry } from "../model/records";
import { doneCount, runningCount } from "../model/selectors";
import type { WorkspaceStore } from "../model/store";

const DEFAULT_SUBS: Record<TaskEntry["state"], string> = {
  run: "gpt-image-2 · 生成中",
  done: "完成",
  fail: "失败",
};

const STATE_MARKS: Record<TaskEntry["state"], string> = { run: "…", done: "✓", fail: "✕" };

/** The task drawer along the bottom of the middle column. */
export function TaskDock({ store }: { store: WorkspaceStore }) {
  const open = useSelected(store, (s) => s.dockOpen);
  const tasks = useSelected(store, (s) => s.tasks);
  const running = useSelected(store, runningCount);
  const done = useSelected(store, doneCount);
  return (
    <div className={open ? "dock open" : "dock"}>
      <div className="dh" {...pressable(() => store.toggleDock())} aria-expanded={open}>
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
      {open && (
        // Focusable, so that the keyboard scrolls a long list.
        <div
          className="db"
          tabIndex={0}
          aria-label="任务列表"
          role={tasks.length > 0 ? "list" : undefined}
        >
          {tasks.length === 0 ? (
            <div className="empty-hint">暂无任务</div>
          ) : (
            // Entries are told apart by position: two may share an id.
            tasks.map((task, position) => <TaskRow key={position} task={task} />)
          )}
        </div>
      )}
    </div>
  );
}

// Memoised: a change of one entry (a poll's answer) redraws that entry, not the list.
const TaskRow = memo(function TaskRow({ task }: { task: TaskEntry }) {
  return (
    <div className={`job ${task.state}`} role="listitem">
      <div className="ji img">{task.icon ?? "🖼"}</div>
      <div className="jf">
        <div className="jt">{task.title}</div>
        <div className="js">{task.sub ?? DEFAULT_SUBS[task.state]}</div>
      </div>
      <div className="jst">{STATE_MARKS[task.state]}</div>
    </div>
  );
});
