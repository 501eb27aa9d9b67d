// Long lists drawn in runs. Each run is a memoised component that draws its items
// without an element of its own (the page is the same flat list): when one item of
// hundreds redraws, React walks the runs and that item's run, not every item.

/** Items per run. */
export const RUN_LENGTH = 25;

/** The first position of each run of a list of `count` items. */
export function runStarts(count: number, length = RUN_LENGTH): number[] {
  const starts: number[] = [];
  for (let from = 0; from < count; from += length) starts.push(from);
  return starts;
}

/** `position` when it falls in the run that starts at `from`, else -1: a run's props change only when its own items do. */
export function inRun(position: number, from: number, length = RUN_LENGTH): number {
  return position >= from && position < from + length ? position : -1;
}
