// Rounding shared by the advisor's scores and reason texts.

import { roundHalfUp } from "../shared/ui/numberFormats";

/** Rounds to one decimal, halves upward. */
export function roundScore(value: number): number {
  return roundHalfUp(value * 10) / 10;
}

export function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}
