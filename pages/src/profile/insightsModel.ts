// The texts and placements of the insights card: death dots on the map, the death pattern and
// the recall comparison.
import type { Insights, RecallPoint } from "../shared/stats/statsTypes";
import { figure, formatCount, formatPercentMathRound } from "../shared/ui/numberFormats";
import { formatClock, listOf, numberOr, ownEntry as own } from "./formats";

export const mapUnits = 14900;
export const formatInsightClock = formatClock;

export const deathAreaNames: Readonly<Record<string, string>> = {
  top: "top lane",
  mid: "mid lane",
  bot: "bot lane",
  jungle: "the jungle",
  base: "your base",
};

export const deathPhaseNames: Readonly<Record<string, string>> = {
  early: "before 14 minutes",
  mid: "from 14 to 25 minutes",
  late: "after 25 minutes",
};

export const areaWords = (area: unknown): string =>
  own(deathAreaNames, area) ?? (typeof area === "string" ? area : "");

export type DeathPhase = "early" | "mid" | "late";

export function deathPhase(minute: number): DeathPhase {
  return minute < 14 ? "early" : minute < 25 ? "mid" : "late";
}

export interface DeathDot {
  left: number;
  top: number;
  phase: DeathPhase;
  title: string;
}

/** A place in per cent to two decimals, never in exponent form. */
const hundredths = (percent: number): number => Math.round(percent * 100) / 100;

/** More dots than this would only cover the map; a longer list draws its first ones. */
export const maxDeathDots = 300;

/** The dots of the deaths that carry a place and a time, in per cent of the map box. */
export function deathDots(insights: Pick<Insights, "deaths">): DeathDot[] {
  return listOf(insights.deaths)
    .filter((d) => typeof d === "object" && [d.x, d.y, d.minute].every((v) => figure(v) !== null))
    .slice(0, maxDeathDots)
    .map((d) => ({
      left: hundredths((d.x / mapUnits) * 100),
      top: hundredths(100 - (d.y / mapUnits) * 100),
      phase: deathPhase(d.minute),
      title: `${formatInsightClock(d.minute)} · ${areaWords(d.area)}`,
    }));
}

export interface DeathPatternText {
  percent: string;
  area: string;
  phase: string;
}

/** The pieces of "{share}% of them were in {area} {phase}.", or null without a pattern. */
export function deathPatternText(
  insights: Pick<Insights, "deathPattern">,
): DeathPatternText | null {
  const pattern = insights.deathPattern;
  if (!pattern || typeof pattern !== "object" || !Number.isFinite(pattern.share)) return null;
  return {
    percent: formatPercentMathRound(pattern.share),
    area: areaWords(pattern.area),
    phase: own(deathPhaseNames, pattern.phase) ?? "",
  };
}

const recallPoint = (value: unknown): RecallPoint | null => {
  const point = value as RecallPoint | null | undefined;
  return point && figure(point.minute) !== null && figure(point.gold) !== null ? point : null;
};

export interface RecallRow {
  label: string;
  minute: number;
  gold: number;
  /** The bar's fill in per cent. */
  fill: number;
}

/** The rows "You" and "Lane opponents"; null before the first recall is known. */
export function recallRows(insights: Pick<Insights, "recalls">): RecallRow[] | null {
  const recalls = insights.recalls;
  const mine = recallPoint(recalls?.first);
  if (!mine) return null;
  const theirs = recallPoint(recalls?.opponentFirst);
  const shown = [
    { label: "You", point: mine },
    ...(theirs ? [{ label: "Lane opponents", point: theirs }] : []),
  ];
  const scale = shown.reduce((most, row) => Math.max(most, row.point.minute), 1);
  return shown.map(({ label, point }) => ({
    label,
    minute: point.minute,
    gold: point.gold,
    fill: (point.minute / scale) * 100,
  }));
}

export function recallSentence(recalls: Partial<Insights["recalls"]> | null | undefined): string {
  const later = numberOr(recalls?.laterThanOpponent, null);
  if (later === null) {
    const avg = numberOr(recalls?.avgGold, null);
    const worth = avg === null ? "?" : formatCount(avg);
    return `Your average back is worth ${worth} gold.`;
  }
  if (later > 0.6) {
    return (
      `You go back later than your lane opponent in ${formatPercentMathRound(later)} of games. ` +
      "Backing on a big wave or with your item's gold keeps you even."
    );
  }
  if (later < 0.4) {
    return (
      `You usually back before your lane opponent (${formatPercentMathRound(1 - later)} of games): ` +
      "good for tempo if you don't lose the next wave."
    );
  }
  return (
    "You back at about the same time as your lane opponent. " +
    "Try to time it with a pushed wave so you don't lose farm."
  );
}
