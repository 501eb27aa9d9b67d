// jsdom lays nothing out: these give elements the boxes a browser would, for code that reads
// the layout (rows of a grid, a row's place in a scrolling pane).

/** Gives `element` a box `height` high at `top()` (read at each call, so it can move). */
export function placeAt(element: Element, top: () => number, height = 40): void {
  element.getBoundingClientRect = () => {
    const y = top();
    return {
      x: 0,
      y,
      top: y,
      bottom: y + height,
      left: 0,
      right: 100,
      width: 100,
      height,
    } as DOMRect;
  };
}

/** Lays `elements` out `columns` to a row, 100 high each, as a CSS grid of that width would. */
export function layAsGrid(elements: Iterable<Element>, columns: number): void {
  [...elements].forEach((el, i) => placeAt(el, () => Math.floor(i / columns) * 100, 90));
}
