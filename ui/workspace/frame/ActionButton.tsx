import type { WorkspaceAction } from "../model/actions";
import type { ViewProps } from "../model/store";

/** A command as a primary button: its icon and words, disabled while it cannot run. */
export function ActionButton({
  action,
  short = false,
  store,
  state,
}: ViewProps & { action: WorkspaceAction; short?: boolean }) {
  const label = short ? (action.short ?? action.label) : action.label;
  return (
    <button
      className="b pri"
      disabled={!action.enabled(state)}
      onClick={() => action.perform(store)}
    >
      {`${action.icon} ${label}`}
    </button>
  );
}
