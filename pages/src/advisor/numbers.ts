// Rounding and percent texts shared by the advisor's scores and reason texts.

// Guards against binary fractions such as 0.565 * 100 = 56.49999... before rounding a half up.
const halfUpSlack = 1e-9;

/** Rounds to one decimal, halves upward. */
export function roundScore(value: number): number {
  return Math.round(value * 10 + halfUpSlack) / 10;
}

/** A fraction as a whole percent with "%": 0.724 gives "72%". */
export function percentText(fraction: number): string {
  return `${Math.round(fraction * 100 + halfUpSlack)}%`;
}

export function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}
