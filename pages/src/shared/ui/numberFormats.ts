// The number texts the pages share: percentages, counts and gold.
//
// Two whole-percent roundings are in use, on purpose apart: the advisor's texts round the
// decimal value half up, so 0.565 reads "57%" as its scores do; the statistics texts round the
// computed product with Math.round, so 0.565 (56.49999... in binary) reads "56%".

import { textLocale } from "./locale";

// Absorbs binary fractions such as 0.565 * 100 = 56.49999... before rounding a half up.
const halfUpSlack = 1e-9;

/** What a figure that is missing, not finite or beyond belief reads on screen. */
export const missingText = "–";
/** No figure a page shows comes near this; a peer's value beyond it counts as missing. */
export const maxFigure = 1e9;

/** A value that can be shown as a figure: a finite number of plausible size, else null. */
export function figure(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) && Math.abs(value) <= maxFigure
    ? value
    : null;
}

/** A figure, or 0 for a value that is missing, not finite or beyond belief. */
export const figureOrZero = (value: unknown): number => figure(value) ?? 0;

/** Rounds to a whole number, decimal halves upward: 56.5 (even as 56.49999...) gives 57. */
export function roundHalfUp(value: number): number {
  return Math.round(value + halfUpSlack);
}

/** A fraction as a whole percent, decimal halves upward: 0.565 gives "57%". */
export function formatPercentHalfUp(fraction: number): string {
  const shown = figure(fraction * 100);
  return shown === null ? missingText : `${roundHalfUp(shown)}%`;
}

/** A fraction as a whole percent by Math.round of the product: 0.565 gives "56%". */
export function formatPercentMathRound(fraction: number): string {
  const shown = figure(fraction * 100);
  return shown === null ? missingText : `${Math.round(shown)}%`;
}

/** A fraction as a percent with one decimal: 0.5234 gives "52.3%". */
export function formatPercent1(fraction: number): string {
  const shown = figure(fraction * 100);
  return shown === null ? missingText : `${shown.toFixed(1)}%`;
}

/** A number with a fixed count of decimals: formatFixed(6, 1) gives "6.0". */
export function formatFixed(value: unknown, digits: number): string {
  const shown = figure(value);
  return shown === null ? missingText : shown.toFixed(digits);
}

/** A figure as it comes, to at most two decimals: 12 gives "12", 7.125 gives "7.13". */
export function formatPlain(value: unknown): string {
  const shown = figure(value);
  // Rounding also keeps a tiny fraction such as 5e-324 out of exponent form.
  return shown === null ? missingText : String(Math.round(shown * 100) / 100);
}

/** (kills + assists) / max(1, deaths) with one decimal: "3.5". */
export function kdaText(kills: unknown, deaths: unknown, assists: unknown): string {
  const k = figure(kills);
  const d = figure(deaths);
  const a = figure(assists);
  if (k === null || d === null || a === null) return missingText;
  return ((k + a) / Math.max(1, d)).toFixed(1);
}

const englishNumbers = new Intl.NumberFormat(textLocale);

const englishNumbersTo = new Map<number, Intl.NumberFormat>([[3, englishNumbers]]);

/** A finite number with English digit grouping and at most three (or the given count of)
 * decimals: 12435.5 gives "12,435.5". */
export function groupDigits(value: number, maxDecimals = 3): string {
  let format = englishNumbersTo.get(maxDecimals);
  if (!format) {
    format = new Intl.NumberFormat(textLocale, { maximumFractionDigits: maxDecimals });
    englishNumbersTo.set(maxDecimals, format);
  }
  return format.format(value);
}

/** A count or an amount, rounded and grouped by thousands: "12,435". */
export function formatCount(value: number): string {
  const shown = figure(value);
  return shown === null ? missingText : groupDigits(Math.round(shown));
}

/** A count with its noun, singular for exactly one: "1 Baron", "3 Barons", "1,204 games". */
export function formatCountOf(value: number, noun: string, plural = `${noun}s`): string {
  return `${formatCount(value)} ${Math.round(value) === 1 ? noun : plural}`;
}

/** "+" before a positive number, then English digit grouping with at most three (or the given
 * count of) decimals: 1234 gives +1,234; 20 / 3 to one decimal gives +6.7. A figure that rounds
 * to zero reads "0", unsigned. */
export function formatSignedNumber(value: number, maxDecimals = 3): string {
  const shown = figure(value);
  if (shown === null) return missingText;
  const text = groupDigits(shown, maxDecimals);
  if (/^-?0$/.test(text)) return "0";
  return shown > 0 ? `+${text}` : text;
}

/** Gold in thousands with one decimal: 12345 gives "12.3k". */
export function formatKiloGold(gold: number): string {
  const shown = figure(gold);
  return shown === null ? missingText : `${(shown / 1000).toFixed(1)}k`;
}

/** Thousands with one decimal from a thousand up either way (1000 gives "1.0k"), else the plain
 * figure: gold and damage where room is short. */
export function formatThousands(value: number): string {
  const shown = figure(value);
  if (shown === null) return missingText;
  return Math.abs(shown) >= 1000 ? formatKiloGold(shown) : formatPlain(shown);
}

/** Mastery points as "1.2M", "46k" or the plain number. */
export function formatPoints(points: unknown): string {
  const shown = figure(points);
  if (shown === null) return missingText;
  if (shown >= 1_000_000) return `${(shown / 1_000_000).toFixed(1)}M`;
  if (shown >= 1_000) return `${Math.round(shown / 1_000)}k`;
  return formatPlain(shown);
}
