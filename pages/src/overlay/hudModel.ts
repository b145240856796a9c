// The HUD strip's figures: the preview sample and how a per-minute statistic is written.
import type { LiveStatRow } from "../advisor/spikeWatch";
import { formatFixed } from "../shared/ui/numberFormats";

/** Shown in preview mode while the game gives no rows. */
export const hudPreviewStats: readonly LiveStatRow[] = [
  { key: "cs", label: "CS/min", value: 7.8, average: 7.1, ratio: 1.1, tone: "ahead" },
  { key: "vision", label: "Vision/min", value: 0.6, average: 0.8, ratio: 0.75, tone: "behind" },
  {
    key: "takedowns",
    label: "Takedowns/min",
    value: 0.4,
    average: 0.38,
    ratio: 1.05,
    tone: "even",
  },
  { key: "deaths", label: "Deaths/min", value: 0.12, average: 0.18, ratio: 1.5, tone: "ahead" },
];

/** The skill key shown in preview mode while the game gives none. */
export const hudPreviewKey = "Q";

/**
 * A row's value: whole from 10 up, else one decimal for creep score and two for the rest.
 * Fixed-point writing rounds the exact stored value, a true half upward: 0.125 gives 0.13.
 */
export function formatStatValue(row: Pick<LiveStatRow, "key" | "value">): string {
  return formatFixed(row.value, row.value >= 10 ? 0 : row.key === "cs" ? 1 : 2);
}

export function averageTooltip(row: Pick<LiveStatRow, "average">): string {
  if (row.average === null) return "No average to compare with in this game mode";
  return `Average ${formatFixed(row.average, 2)}`;
}
