// The three inline line icons: no fill, stroked in the current text colour.
import type { ReactNode } from "react";

export type TabIconName = "world" | "script" | "board" | "people" | "video";

const LINE = {
  fill: "none",
  stroke: "currentColor",
  strokeLinecap: "round",
  strokeLinejoin: "round",
} as const;

const TAB_SHAPES: Record<TabIconName, ReactNode> = {
  world: (
    <>
      <path d="M8 3.6c-1-.7-2.6-1.2-4.6-1.2-.5 0-.9.4-.9.9v8.1c0 .5.4.9.9.9 2 0 3.6.5 4.6 1.2" />
      <path d="M8 3.6c1-.7 2.6-1.2 4.6-1.2.5 0 .9.4.9.9v8.1c0 .5-.4.9-.9.9-2 0-3.6.5-4.6 1.2" />
      <path d="M8 3.6v9.8" />
    </>
  ),
  script: (
    <>
      <path d="M3.9 2.5a.5.5 0 0 1 .5-.5h3.5l3.7 3.7v7.8a.5.5 0 0 1-.5.5H4.4a.5.5 0 0 1-.5-.5z" />
      <path d="M7.8 2.1v3.7h3.7" />
      <path d="M5.9 8.6h4.2M5.9 10.8h4.2" />
    </>
  ),
  board: (
    <>
      <rect x="2.4" y="3.8" width="11.2" height="8.4" rx="1.1" />
      <path d="M6.13 3.8v8.4M9.87 3.8v8.4" />
    </>
  ),
  people: (
    <>
      <circle cx="6" cy="5.4" r="2.1" />
      <path d="M2.7 12.9c0-1.9 1.5-3.3 3.3-3.3s3.3 1.4 3.3 3.3" />
      <path d="M10.5 3.5a2.1 2.1 0 0 1 0 4M11 9.7c1.5.2 2.7 1.5 2.7 3.2" />
    </>
  ),
  video: (
    <>
      <rect x="2.3" y="3.6" width="11.4" height="8.8" rx="1.3" />
      <path d="M6.6 6.2l3.7 2-3.7 2z" />
    </>
  ),
};

/** A workspace tab's icon, 15 px square. */
export function TabIcon({ name }: { name: TabIconName }) {
  return (
    <svg viewBox="0 0 16 16" width={15} height={15} strokeWidth={1.4} {...LINE} aria-hidden>
      {TAB_SHAPES[name]}
    </svg>
  );
}

/** Stands in for a missing character portrait; sized by its class. */
export function PersonIcon({ className }: { className?: string }) {
  return (
    <svg viewBox="0 0 32 32" className={className} strokeWidth={1.7} {...LINE} aria-hidden>
      <circle cx="16" cy="12" r="5" />
      <path d="M6.5 27c0-5.2 4.3-8.6 9.5-8.6S25.5 21.8 25.5 27" />
    </svg>
  );
}

/** Stands in for a missing shot image; sized by its class or its container. */
export function ImageIcon({ className }: { className?: string }) {
  return (
    <svg viewBox="0 0 24 24" className={className} strokeWidth={1.5} {...LINE} aria-hidden>
      <rect x="3" y="5" width="18" height="14" rx="2" />
      <circle cx="8.5" cy="10" r="1.6" />
      <path d="M3 16.5l5-4 4 3 3.5-2.5L21 17" />
    </svg>
  );
}
