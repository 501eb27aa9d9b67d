import type { ReactNode } from "react";

/** The inspector's head: a heading and the line under it. */
export function InspectorHead({ title, children }: { title: ReactNode; children: ReactNode }) {
  return (
    <div className="ih">
      <div className="t">
        <h3>{title}</h3>
      </div>
      {children}
    </div>
  );
}

/** The inspector's footer: one full-width primary button. */
export function InspectorAction(props: { label: string; disabled: boolean; onClick: () => void }) {
  return (
    <div className="if">
      <button
        className="b pri"
        style={{ width: "100%", justifyContent: "center" }}
        disabled={props.disabled}
        onClick={props.onClick}
      >
        {props.label}
      </button>
    </div>
  );
}
