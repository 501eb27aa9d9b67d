// The phases of opening a drama from the gallery, taken apart the same way in both engines:
// the whole opening, the time until the drama's answer is in (Resource Timing), the page's work
// after it, that work split into the engine handing the body to the page and the page's own
// work once the body is in, and the decoding and parsing of large answers.

const PHASES = [
  ["open", "open the workspace from the gallery", "≤ 3× comparator"],
  ["answerIn", "open, of which until the drama's answer is in"],
  ["pageWork", "open, of which the page's work after the answer"],
  ["handOver", "open, of which the engine handing the answer's body to the page"],
  ["afterBody", "open, of which the page's work after the body is in"],
  ["decodeParse", "open, of which decoding and parsing answers of 64 KiB or more"],
];

/** Empty sample lists for each phase, for the big and the small drama. */
export function openingSamples() {
  return Object.fromEntries(PHASES.map(([key]) => [key, { big: [], small: [] }]));
}

/**
 * Notes one opening: `ms` from the click to the tree shown, `answer` and `body` in ms from the
 * click (null when the engine did not tell), `decoding` the ms spent decoding and parsing.
 */
export function noteOpening(samples, side, { ms, answer, body, decoding }) {
  const note = (key, value) => samples[key][side].push(value);
  note("open", ms);
  if (answer !== null) {
    note("answerIn", answer);
    note("pageWork", ms - answer);
    if (body !== null) note("handOver", body - answer);
  }
  if (body !== null) note("afterBody", ms - body);
  note("decodeParse", decoding);
}

/** A row of the big drama's samples against the small one's; `labels` names the two. */
export function bigAgainstSmall(figure, unit, samples, labels, target = null) {
  return {
    figure,
    unit,
    lowerIsBetter: true,
    ours: { label: labels.big, samples: samples.big },
    comparator: { label: labels.small, samples: samples.small },
    target,
  };
}

/** One row per phase, the big drama against the small one; `prefix` names the engine. */
export function openingRows(samples, prefix, labels) {
  return PHASES.map(([key, figure, target]) =>
    bigAgainstSmall(prefix + figure, "ms", samples[key], labels, target),
  );
}
