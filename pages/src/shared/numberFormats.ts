// The number texts the pages share: percentages, counts and gold.
//
// Two whole-percent roundings are in use, on purpose apart: the advisor's texts round the
// decimal value half up, so 0.565 reads "57%" as its scores do; the statistics texts round the
// computed product with Math.round, so 0.565 (56.49999... in binary) reads "56%".

// Absorbs binary fractions such as 0.565 * 100 = 56.49999... before rounding a half up.
const halfUpSlack = 1e-9;

/** Rounds to a whole number, decimal halves upward: 56.5 (even as 56.49999...) gives 57. */
export function roundHalfUp(value: number): number {
  return Math.round(value + halfUpSlack);
}

/** A fraction as a whole percent, decimal halves upward: 0.565 gives "57%". */
export function formatPercentHalfUp(fraction: number): string {
  return `${roundHalfUp(fraction * 100)}%`;
}

/** A fraction as a whole percent by Math.round of the product: 0.565 gives "56%". */
export function formatPercentMathRound(fraction: number): string {
  return `${Math.round(fraction * 100)}%`;
}

/** A fraction as a percent with one decimal: 0.5234 gives "52.3%". */
export function formatPercent1(fraction: number): string {
  return `${(fraction * 100).toFixed(1)}%`;
}

/** A count or an amount, rounded and grouped by thousands in the page's locale: "12,435". */
export function formatCount(value: number): string {
  return Math.round(value).toLocaleString();
}

/** A count with its noun, singular for exactly one: "1 Baron", "3 Barons", "1,204 games". */
export function formatCountOf(value: number, noun: string, plural = `${noun}s`): string {
  return `${formatCount(value)} ${Math.round(value) === 1 ? noun : plural}`;
}

/** "+" before a positive number, then the locale's digit grouping: 1234 gives +1,234. */
export function formatSignedNumber(value: number): string {
  if (value === 0) return "0";
  const text = value.toLocaleString();
  return value > 0 ? `+${text}` : text;
}

/** Gold in thousands with one decimal: 12345 gives "12.3k". */
export function formatKiloGold(gold: number): string {
  return `${(gold / 1000).toFixed(1)}k`;
}
