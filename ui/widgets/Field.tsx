import { useId, type ReactNode } from "react";

/**
 * A label above its control, tied to it so that the label is the control's name. `children`
 * draws the control with the id it is given.
 */
export function Field(props: {
  className: string;
  label: ReactNode;
  children: (id: string) => ReactNode;
}) {
  const id = useId();
  return (
    <div className={props.className}>
      <label htmlFor={id}>{props.label}</label>
      {props.children(id)}
    </div>
  );
}
