import type { WorkspaceAction } from "../model/actions";
import type { ViewProps } from "../model/store";
import { useSelected } from "../../widgets/useStore";

/** A command as a primary button: its icon and words, disabled while it cannot run. */
export function ActionButton({
  action,
  short = false,
  store,
}: ViewProps & { action: WorkspaceAction; short?: boolean }) {
  const label = short ? (action.short ?? action.label) : action.label;
  const enabled = useSelected(store, action.enabled);
  return (
    <button className="b pri" disabled={!enabled} onClick={() => action.perform(store)}>
      {`${action.icon} ${label}`}
    </button>
  );
}
