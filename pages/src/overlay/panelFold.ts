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
  /** The steps taken, always a leading part of `foldSteps`. */
  steps: number;
  /** How many item options stay; null for all of them. */
  options: number | null;
}

export const unfolded: PanelFold = { steps: 0, options: null };

/** Whether the panel leaves out (or shrinks) that part. */
export function isFolded(fold: PanelFold, step: FoldStep): boolean {
  return foldSteps.indexOf(step) < fold.steps;
}

/**
 * One fold further: the next step, or, once every step is taken, one item option fewer, down to
 * the first one. Null when nothing is left to give up.
 */
export function foldMore(fold: PanelFold, optionCount: number): PanelFold | null {
  if (fold.steps < foldSteps.length) return { steps: fold.steps + 1, options: fold.options };
  const shown = Math.min(fold.options ?? optionCount, optionCount);
  return shown > 1 ? { steps: fold.steps, options: shown - 1 } : null;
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
 * over, and when even the first option alone does not fit, that is as far as it goes.
 */
export function foldPanel(measure: PanelMeasure, room: number): PanelFold {
  let excess = measure.height - room;
  let fold = unfolded;
  while (excess > 0) {
    const next = foldMore(fold, measure.rows.length);
    if (next === null) break;
    excess -=
      next.steps > fold.steps
        ? (measure.savings[foldSteps[fold.steps]] ?? 0)
        : (measure.rows[next.options!] ?? 0);
    fold = next;
  }
  return fold;
}
