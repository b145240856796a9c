// The rules of the LP chart: its size, the points of the history, the value axis with its grid
// lines and tier bands, the hovered point and the dates under the axis.
import { formatShortDate, formatTimeOfDay } from "../shared/ui/locale";
import { type LpEntry, lpLabel, lpTierLabel, lpValue } from "../shared/stats/lpTracking";

export const lpChartWidth = 640;
export const lpChartHeight = 170;
export const lpChartMargins = { top: 12, right: 14, bottom: 22, left: 64 } as const;
/** More grid lines than this would not fit the plot: a wider range spaces them by a larger
 * multiple of 100. */
export const maxGridLines = 12;

export const plotLeft = lpChartMargins.left;
export const plotRight = lpChartWidth - lpChartMargins.right;
const plotWidth = plotRight - plotLeft;
export const plotTop = lpChartMargins.top;
export const plotBottom = lpChartHeight - lpChartMargins.bottom;
const plotHeight = plotBottom - plotTop;

export interface LpPoint {
  entry: LpEntry;
  value: number;
}

export interface LpChartGeometry {
  lo: number;
  hi: number;
  /** x and y of each point, in chart units. */
  xy: Array<[number, number]>;
  line: string;
  area: string;
  /** The grid lines from lo to hi (see gridValues); each line's label names the band between it
   * and the next line, and the top line has none. */
  grid: Array<{ value: number; y: number; label: string | null; labelY: number }>;
}

/** The entries that carry a rank, in order. */
export function lpPoints(history: readonly LpEntry[]): LpPoint[] {
  const points: LpPoint[] = [];
  for (const entry of history) {
    const value = lpValue(entry);
    if (value !== null) points.push({ entry, value });
  }
  return points;
}

/** Where everything of a chart of two or more points lies. */
export function lpChartGeometry(values: readonly number[]): LpChartGeometry {
  let least = Infinity;
  let most = -Infinity;
  for (const v of values) {
    least = Math.min(least, v);
    most = Math.max(most, v);
  }
  const lo = Math.floor((least - 10) / 100) * 100;
  const hi = Math.ceil((most + 10) / 100) * 100;
  const yOf = (v: number) => plotTop + (1 - (v - lo) / (hi - lo)) * plotHeight;
  const n = values.length;
  const xy = values.map((v, i): [number, number] => [plotLeft + (i / (n - 1)) * plotWidth, yOf(v)]);
  const line = xy
    .map(([x, y], i) => `${i === 0 ? "M" : "L"}${x.toFixed(1)},${y.toFixed(1)}`)
    .join("");
  const area = `${line}L${xy[n - 1][0]},${plotBottom}L${xy[0][0]},${plotBottom}Z`;
  const lines = gridValues(lo, hi);
  const grid = lines.map((h, i) => {
    const next = lines[i + 1];
    return next === undefined
      ? { value: h, y: yOf(h), label: null, labelY: yOf(h) }
      : { value: h, y: yOf(h), label: bandLabel(h, next), labelY: yOf((h + next) / 2) };
  });
  return { lo, hi, xy, line, area, grid };
}

/** The values of the grid lines, lo and hi among them. Up to 12 bands, one line per 100 (one
 * per division); over a wider range the lines stand on whole tiers, or on runs of 2, 4, ... tiers
 * where even that would give more than 12 bands, and a thin band at either end joins the band
 * beside it where their two labels would stand closer than any two of the full bands. */
function gridValues(lo: number, hi: number): number[] {
  const range = hi - lo;
  if (range / 100 <= maxGridLines) {
    return Array.from({ length: range / 100 + 1 }, (_, k) => lo + k * 100);
  }
  const inner = (step: number) => {
    const values = [];
    for (let v = (Math.floor(lo / step) + 1) * step; v < hi; v += step) values.push(v);
    return values;
  };
  let step = 400;
  while (inner(step).length + 1 > maxGridLines) step *= 2;
  const values = [lo, ...inner(step), hi];
  // Two neighbouring bands from `from` to `to`: their labels stand half that span apart.
  const crowded = (from: number, to: number) => (to - from) / 2 < range / maxGridLines;
  if (values.length > 3 && crowded(values[0], values[2])) values.splice(1, 1);
  const n = values.length;
  if (n > 3 && crowded(values[n - 3], values[n - 1])) values.splice(n - 2, 1);
  return values;
}

/** The name of the ranks a band between two lines holds: its division when it is one ("Gold II"),
 * its tier when it lies in one ("Gold"), else its first and last tiers ("Iron–Bronze"). The band
 * below Iron IV 0 LP holds no rank and carries no name. */
function bandLabel(from: number, to: number): string | null {
  if (to <= 0) return null;
  const start = Math.max(0, from);
  if (to - start <= 100) return lpLabel(start);
  const [first, last] = [lpTierLabel(start), lpTierLabel(to - 1)];
  return first === last ? first : `${first}–${last}`;
}

/** The index of the point nearest a position across the chart, in chart units. */
export function hoveredIndex(chartX: number, n: number): number {
  const i = Math.round(((chartX - plotLeft) / plotWidth) * (n - 1));
  return Math.min(n - 1, Math.max(0, i));
}

/** The x axis's two ends: their dates, or within one day the times, so they never read alike;
 * an end without a usable time stays empty. */
export function axisDates(first: unknown, last: unknown): [string, string] {
  const [from, to] = [formatShortDate(first), formatShortDate(last)];
  if (from !== to || from === "") return [from, to];
  return [`${from}, ${formatTimeOfDay(first)}`, formatTimeOfDay(last)];
}
