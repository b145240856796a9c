// The turning point of a game (the stretch of about two minutes in which the team gold swung
// hardest toward the result), its one-line summary, and the geometry of the gold chart.
import type { FactDeath, KeyEvent, MatchFacts } from "../shared/stats/matchTypes";
import { figure, formatSignedNumber } from "../shared/ui/numberFormats";
import { isRecord } from "../shared/basics/records";
import { listOf } from "./formats";

export type GoldPoint = MatchFacts["goldCurve"][number];

export interface TurningPoint {
  from: number;
  to: number;
  before: number;
  after: number;
  events: KeyEvent[];
}

export const turningWindowMinutes = 2;
export const turningMinSwing = 1500;
/** Key events this long before the window's start, or this long after its end, still belong. */
export const eventLeadMinutes = 0.5;
export const eventTrailMinutes = 0.25;
const windowTolerance = 0.01;
const epsilon = 1e-9;

export const teamGoldColor = "#2ea89e";
export const laneGoldColor = "#b5892e";
export const goldChartWidth = 640;
export const goldChartHeight = 220;
export const goldChartMargins = { top: 12, right: 84, bottom: 26, left: 52 } as const;
export const deathHoverMinutes = 0.35;
const leastExtent = 1000;
const endLabelClash = 14;
const maxTicksPerSide = 25;
const maxMinuteLabels = 40;

export const plotLeft = goldChartMargins.left;
export const plotRight = goldChartWidth - goldChartMargins.right;
export const plotTop = goldChartMargins.top;
export const plotBottom = goldChartHeight - goldChartMargins.bottom;
const plotWidth = plotRight - plotLeft;
const plotHeight = plotBottom - plotTop;

const keyEventNames = new Map<string, string>([
  ["dragon", "Dragon"],
  ["baron", "Baron"],
  ["herald", "Rift Herald"],
  ["grubs", "Voidgrubs"],
  ["atakhan", "Atakhan"],
  ["tower", "a tower"],
  ["inhibitor", "an inhibitor"],
  ["fight", "a fight"],
]);

/** The gold curve's points with a numeric minute and team difference, in the given order. */
function curveOf(facts: Pick<MatchFacts, "goldCurve">): GoldPoint[] {
  return listOf(facts.goldCurve)
    .filter((p) => figure(p.minute) !== null && figure(p.team) !== null)
    .map((p) => ({ minute: p.minute, team: p.team, lane: figure(p.lane) }));
}

export function findTurningPoint(
  facts: Pick<MatchFacts, "goldCurve" | "keyEvents" | "win">,
): TurningPoint | null {
  const curve = curveOf(facts);
  const least = turningWindowMinutes - windowTolerance - epsilon;
  let best: { i: number; j: number; swing: number } | null = null;
  for (let i = 0; i < curve.length; i++) {
    let j = i + 1;
    while (j < curve.length && curve[j].minute - curve[i].minute < least) j++;
    if (j >= curve.length) break;
    const change = curve[j].team - curve[i].team;
    const swing = facts.win ? change : -change;
    if (best === null || swing > best.swing) best = { i, j, swing };
  }
  if (best === null || best.swing < turningMinSwing) return null;
  const from = curve[best.i].minute;
  const to = curve[best.j].minute;
  const events = listOf(facts.keyEvents).filter(
    (e) =>
      e.minute >= from - eventLeadMinutes - epsilon && e.minute <= to + eventTrailMinutes + epsilon,
  );
  return { from, to, before: curve[best.i].team, after: curve[best.j].team, events };
}

function eventPhrase(event: KeyEvent): string {
  // A fight's kills without both numbers count as no kills at all.
  const kills: unknown = event.kills;
  if (event.kind === "fight" && isRecord(kills)) {
    const ally = figure(kills.ally);
    const enemy = figure(kills.enemy);
    if (ally !== null && enemy !== null) {
      return `${event.ally ? "won" : "lost"} a fight ${ally}–${enemy}`;
    }
  }
  const name = keyEventNames.get(event.kind) ?? "an objective";
  return `${event.ally ? "took" : "lost"} ${name}`;
}

/** One sentence for the key events: "Took Dragon, won a fight 3–1". */
export function summarizeKeyEvents(events: readonly KeyEvent[]): string {
  const phrases = [...new Set(events.map(eventPhrase))];
  const text = phrases.join(", ");
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** Gold on the chart's axis: +2.0k, -12.3k; below a thousand the plain signed number. */
export function formatGoldAxis(gold: number): string {
  if (Math.abs(gold) < 1000) return formatSignedNumber(gold);
  return `${gold > 0 ? "+" : ""}${(gold / 1000).toFixed(1)}k`;
}

export type Series = "team" | "lane";

export interface ChartDeath {
  death: FactDeath;
  x: number;
  y: number;
}

export interface GoldChartModel {
  points: GoldPoint[];
  hasLane: boolean;
  step: number;
  bound: number;
  lastMinute: number;
  ticks: number[];
  minuteLabels: number[];
  x(minute: number): number;
  y(gold: number): number;
  valueAt(series: Series, minute: number): number;
  line(series: Series): string;
  deaths: ChartDeath[];
  /** The end labels of the last point; the lane's is absent without a last lane value. */
  endLabels: { text: string; y: number; series: Series }[];
  tableRows: GoldPoint[];
  label: string;
}

const round1 = (value: number) => Math.round(value * 10) / 10;

/** Everything the chart draws, from the facts. */
export function goldChartModel(facts: Pick<MatchFacts, "goldCurve" | "deaths">): GoldChartModel {
  const curve = curveOf(facts);
  const points = curve.filter((p, k) => k + 1 >= curve.length || curve[k + 1].minute !== p.minute);
  const hasLane = points.some((p) => p.lane !== null);
  const extent = points.reduce(
    (most, p) => Math.max(most, Math.abs(p.team), Math.abs(p.lane ?? 0)),
    leastExtent,
  );
  let step = extent > 8000 ? 4000 : extent > 4000 ? 2000 : 1000;
  // No real game comes near; a garbled curve must not draw millions of grid lines.
  while (extent / step > maxTicksPerSide) step *= 2;
  const bound = Math.ceil(extent / step) * step;
  const last = points.at(-1);
  const lastMinute = Math.max(1, last?.minute ?? 1);

  const x = (minute: number) => plotLeft + (minute / lastMinute) * plotWidth;
  const y = (gold: number) => plotTop + ((bound - gold) / (2 * bound)) * plotHeight;

  const known = (series: Series) =>
    points.filter((p) => p[series] !== null) as { minute: number; team: number; lane: number }[];
  const bySeries = { team: known("team"), lane: known("lane") };

  const valueAt = (series: Series, minute: number) => {
    const list = bySeries[series];
    if (list.length === 0) return 0;
    const k = list.findIndex((p) => p.minute >= minute);
    // Past the series' last value (a lane that ends in nulls) the last value holds.
    if (k === -1) return list[list.length - 1][series];
    if (k === 0) return list[0][series];
    const a = list[k - 1];
    const b = list[k];
    const span = b.minute - a.minute || 1;
    return a[series] + ((b[series] - a[series]) * (minute - a.minute)) / span;
  };

  const line = (series: Series) =>
    bySeries[series]
      .map((p, k) => `${k === 0 ? "M" : "L"}${round1(x(p.minute))},${round1(y(p[series]))}`)
      .join(" ");

  const ticks: number[] = [];
  for (let t = -bound; t <= bound; t += step) ticks.push(t);
  const minuteLabels: number[] = [];
  let every = 5;
  while (lastMinute / every > maxMinuteLabels) every *= 2;
  for (let m = 0; m <= lastMinute; m += every) minuteLabels.push(m);

  const deaths = listOf(facts.deaths)
    .filter((death) => figure(death.minute) !== null)
    .map((death) => ({
      death,
      x: x(death.minute),
      y: y(hasLane ? valueAt("lane", death.minute) : 0),
    }));

  const endLabels: GoldChartModel["endLabels"] = [];
  if (last) {
    const teamY = y(last.team);
    endLabels.push({ text: `Team ${formatGoldAxis(last.team)}`, y: teamY + 4, series: "team" });
    if (hasLane && last.lane !== null) {
      const laneY = y(last.lane);
      const shift = Math.abs(laneY - teamY) < endLabelClash ? 16 : 4;
      const text = `You ${formatGoldAxis(last.lane)}`;
      endLabels.push({ text, y: laneY + shift, series: "lane" });
    }
  }

  const tableRows = points.filter((p, k) => k === points.length - 1 || p.minute % 5 === 0);
  const label =
    `Gold difference over ${lastMinute} minutes. ` +
    `Final team difference ${formatSignedNumber(last?.team ?? 0)} gold.`;

  return {
    points,
    hasLane,
    step,
    bound,
    lastMinute,
    ticks,
    minuteLabels,
    x,
    y,
    valueAt,
    line,
    deaths,
    endLabels,
    tableRows,
    label,
  };
}

/** The minute under a horizontal place in view-box units, clamped to the chart's span. */
export function minuteAtUnits(units: number, lastMinute: number): number {
  const minute = ((units - plotLeft) / plotWidth) * lastMinute;
  return Math.min(lastMinute, Math.max(0, minute));
}

/** The deaths within the hover distance of a minute. */
export function deathsNear(deaths: readonly FactDeath[], minute: number): FactDeath[] {
  return deaths.filter((d) => Math.abs(d.minute - minute) <= deathHoverMinutes + epsilon);
}
