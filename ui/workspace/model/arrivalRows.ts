// The arrival animation of an episode row plays once per arrival. The tree is
// drawn anew after every full reload (the loading face replaces it), and a row
// created with `just-arrived` would replay it; such a row jumps to the
// animation's end. The first row drawn for an arrival is remembered; StrictMode
// hands the same element to the ref again, which is no new row. One of these
// belongs to each open drama's store and goes with it.

export class ArrivalRows {
  private readonly first = new Map<string, Element>();

  /** The ref of the row of arrived episode `key`. */
  rowRef(key: string): (row: Element | null) => void {
    return (row) => {
      if (!row) return;
      const first = this.first.get(key);
      if (first === undefined) this.first.set(key, row);
      else if (first !== row) row.getAnimations?.().forEach((animation) => animation.finish());
    };
  }
}
