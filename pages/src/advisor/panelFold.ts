// How the build panel gives up room when it would be taller than the room it has where it
// stands: the enemy alerts fold first, the item options are the last thing it gives up.

/** What the panel folds away, in the order in which it does so. */
export const foldSteps = [
  // The enemy alerts shrink to the first one, with a count of the others.
  "alertsToOne",
  // The "NEW" notice goes; the top option's badge says NEW in its place.
  "notice",
  "tags",
  "game",
  "skills",
  "champion",
  "vs",
  // The last alert row goes too.
  "alerts",
  // The starting items or the next purchase.
  "card",
] as const;

export type FoldStep = (typeof foldSteps)[number];

export interface PanelFold {
  /** The parts left out (or shrunk). */
  folded: readonly FoldStep[];
  /** How many item options stay; null for all of them. */
  options: number | null;
}

export const unfolded: PanelFold = { folded: [], options: null };

/** Whether the panel leaves out (or shrinks) that part. */
export function isFolded(fold: PanelFold, step: FoldStep): boolean {
  return fold.folded.includes(step);
}

/**
 * One fold further: the first step not taken yet, or, once every step is taken, one item option
 * fewer, down to the first one. Null when nothing is left to give up.
 */
export function foldMore(fold: PanelFold, optionCount: number): PanelFold | null {
  const step = foldSteps.find((s) => !fold.folded.includes(s));
  if (step) return { folded: [...fold.folded, step], options: fold.options };
  const shown = Math.min(fold.options ?? optionCount, optionCount);
  return shown > 1 ? { folded: fold.folded, options: shown - 1 } : null;
}

/** What the unfolded panel's parts measure, in CSS pixels. */
export interface PanelMeasure {
  /** The whole panel's height. */
  height: number;
  /** What each step saves; absent or 0 where the panel has nothing to fold. */
  savings: Partial<Record<FoldStep, number>>;
  /** What each item option row takes, with the space before it. */
  rows: readonly number[];
}

/**
 * The least folding that brings the panel within `room`: steps that save nothing are passed
 * over, and when even the first option alone does not fit, that is as far as it goes. What the
 * last step freed beyond the need goes back to the folded parts that fit in it, the latest
 * folded (the most wanted) first.
 */
export function foldPanel(measure: PanelMeasure, room: number): PanelFold {
  const saving = (step: FoldStep) => measure.savings[step] ?? 0;
  let excess = measure.height - room;
  let fold = unfolded;
  while (excess > 0) {
    const next = foldMore(fold, measure.rows.length);
    if (next === null) break;
    excess -=
      next.folded.length > fold.folded.length
        ? saving(next.folded[next.folded.length - 1])
        : (measure.rows[next.options!] ?? 0);
    fold = next;
  }
  let slack = -excess;
  const folded = [...fold.folded];
  for (const step of [...fold.folded].reverse()) {
    if (saving(step) <= 0 || saving(step) > slack) continue;
    // All the alerts come back only where the first one is back.
    if (step === "alertsToOne" && folded.includes("alerts")) continue;
    folded.splice(folded.indexOf(step), 1);
    slack -= saving(step);
  }
  return { folded, options: fold.options };
}
