// The match review's tables and texts, and the reading of a breakdown answer into a record
// whose every field the page can use.
import { historyQueueName } from "../shared/stats/matchHistory";
import { isRecord } from "../shared/basics/records";
import type { Breakdown, FactDeath, MatchFacts, ObjectiveCounts } from "../shared/stats/matchTypes";
import {
  figureOrZero,
  formatCount,
  formatPercentMathRound,
  formatPlain,
  formatSignedNumber,
  kdaText,
} from "../shared/ui/numberFormats";
import { formatClock, listOf, numberOr, ownEntry as own, parseClock } from "./formats";

export const formatDelta = formatSignedNumber;
export { formatClock, parseClock };

export const reviewPositionNames: Readonly<Record<string, string>> = {
  TOP: "Top",
  JUNGLE: "Jungle",
  MIDDLE: "Mid",
  BOTTOM: "Bot",
  UTILITY: "Support",
};

export const objectiveRows: readonly { key: keyof ObjectiveCounts; label: string }[] = [
  { key: "towers", label: "Towers" },
  { key: "dragons", label: "Dragons" },
  { key: "grubs", label: "Voidgrubs" },
  { key: "heralds", label: "Heralds" },
  { key: "barons", label: "Barons" },
];

const reviewStatusTexts: Readonly<Record<string, string>> = {
  disabled: "Written reviews aren't set up on the server yet.",
  "daily-limit": "Today's written reviews are used up. The facts below are still complete.",
  refused: "No written review for this game.",
  unavailable: "The written review couldn't be generated right now. Try again in a minute.",
  invalid: "The written review came back incomplete. Try again in a minute.",
};

export const reviewStatusText = (status: unknown): string =>
  own(reviewStatusTexts, status) ?? "No written review.";

export const positionName = (position: unknown): string | undefined =>
  own(reviewPositionNames, position);

export const queueName = (queueId: number): string => historyQueueName(queueId);

const text = (value: unknown): string =>
  typeof value === "string" ? value : typeof value === "number" ? formatPlain(value) : "";

/** The most entries of each list the page draws; a longer list is cut to its first ones. */
export const reviewListLimits = {
  deaths: 100,
  notes: 20,
  habits: 20,
  points: 20,
  keyEvents: 200,
  goldCurve: 1000,
} as const;

function counts(value: unknown): ObjectiveCounts {
  const record = isRecord(value) ? value : {};
  return {
    towers: figureOrZero(record.towers),
    dragons: figureOrZero(record.dragons),
    grubs: figureOrZero(record.grubs),
    heralds: figureOrZero(record.heralds),
    barons: figureOrZero(record.barons),
  };
}

function champion(value: unknown): { id: number; name: string } | null {
  return isRecord(value) ? { id: figureOrZero(value.id), name: text(value.name) } : null;
}

/** The facts with every field the page reads present and of its type. */
function readFacts(raw: Record<string, unknown>): MatchFacts {
  const stats = isRecord(raw.stats) ? raw.stats : {};
  const lane = isRecord(raw.lane) ? raw.lane : null;
  const objectives = isRecord(raw.objectives) ? raw.objectives : {};
  const records = (value: unknown, limit: number) =>
    listOf(value as unknown[])
      .filter(isRecord)
      .slice(0, limit);
  return {
    champion: champion(raw.champion) ?? { id: 0, name: "" },
    opponent: champion(raw.opponent),
    win: raw.win === true,
    queueId: figureOrZero(raw.queueId),
    position: text(raw.position),
    durationMin: figureOrZero(raw.durationMin),
    stats: {
      kills: figureOrZero(stats.kills),
      deaths: figureOrZero(stats.deaths),
      assists: figureOrZero(stats.assists),
      killParticipation: figureOrZero(stats.killParticipation),
      cs: figureOrZero(stats.cs),
      csPerMin: figureOrZero(stats.csPerMin),
      damage: figureOrZero(stats.damage),
      damageShare: figureOrZero(stats.damageShare),
      visionScore: figureOrZero(stats.visionScore),
      wardsPlaced: figureOrZero(stats.wardsPlaced),
      controlWards: figureOrZero(stats.controlWards),
    },
    lane: lane && {
      cs10: figureOrZero(lane.cs10),
      oppCs10: figureOrZero(lane.oppCs10),
      goldDiff10: figureOrZero(lane.goldDiff10),
    },
    goldCurve: records(raw.goldCurve, reviewListLimits.goldCurve) as MatchFacts["goldCurve"],
    deaths: records(raw.deaths, reviewListLimits.deaths).map((d) => ({
      time: text(d.time),
      minute: numberOr(d.minute, parseClock(d.time)),
      killer: text(d.killer),
      enemiesInvolved: figureOrZero(d.enemiesInvolved),
      area: text(d.area),
      levelDiff: figureOrZero(d.levelDiff),
    })),
    keyEvents: records(
      raw.keyEvents,
      reviewListLimits.keyEvents,
    ) as unknown as MatchFacts["keyEvents"],
    objectivesLostWhileDead: records(raw.objectivesLostWhileDead, reviewListLimits.notes).map(
      (o) => ({
        what: text(o.what),
        time: text(o.time),
      }),
    ),
    unspentGold: records(raw.unspentGold, reviewListLimits.notes).map((u) => ({
      peak: figureOrZero(u.peak),
      from: text(u.from),
      to: text(u.to),
    })),
    objectives: { ally: counts(objectives.ally), enemy: counts(objectives.enemy) },
  };
}

function readReview(raw: unknown): Breakdown["review"] {
  if (!isRecord(raw)) return null;
  const points = (value: unknown) =>
    listOf(value as unknown[])
      .filter(isRecord)
      .slice(0, reviewListLimits.points)
      .map((p) => ({ point: text(p.point), evidence: text(p.evidence) }));
  return {
    headline: text(raw.headline),
    whyResult: text(raw.whyResult),
    hurt: points(raw.hurt),
    helped: points(raw.helped),
    focusNext: text(raw.focusNext),
  };
}

/** A breakdown answer as the page shows it; null when it holds no facts. */
export function readBreakdown(raw: unknown): Breakdown | null {
  if (!isRecord(raw) || !isRecord(raw.facts)) return null;
  return {
    facts: readFacts(raw.facts),
    review: readReview(raw.review),
    reviewStatus: typeof raw.reviewStatus === "string" ? (raw.reviewStatus as never) : undefined,
    habits: listOf(raw.habits as unknown[])
      .filter(isRecord)
      .slice(0, reviewListLimits.habits)
      .map((h) => ({
        flag: text(h.flag),
        text: text(h.text),
        games: figureOrZero(h.games),
        of: figureOrZero(h.of),
      })),
  };
}

export interface ReviewTile {
  label: string;
  value: string;
  sub?: string;
  meter?: number;
  tone?: "good" | "bad";
}

/** The statistic tiles of the review, in order; the lane tile only with lane figures. */
export function reviewTiles(facts: MatchFacts): ReviewTile[] {
  const { stats, lane } = facts;
  const tiles: ReviewTile[] = [
    {
      label: "Kill participation",
      value: formatPercentMathRound(stats.killParticipation),
      meter: stats.killParticipation,
    },
    {
      label: "CS",
      value: formatPlain(stats.cs),
      sub: `${formatPlain(stats.csPerMin)} per minute`,
      meter: stats.csPerMin / 10,
    },
    {
      label: "Damage",
      value: formatCount(stats.damage),
      sub: `${formatPercentMathRound(stats.damageShare)} of your team`,
      meter: stats.damageShare,
    },
    {
      label: "Vision",
      value: formatPlain(stats.visionScore),
      sub: `${formatPlain(stats.wardsPlaced)} wards · ${formatPlain(stats.controlWards)} control`,
    },
  ];
  if (lane) {
    const gold = `${formatDelta(lane.goldDiff10)} gold`;
    const opponent = facts.opponent?.name;
    tiles.push({
      label: "Lane at 10 min",
      value: `${formatDelta(lane.cs10 - lane.oppCs10)} CS`,
      sub: opponent ? `${gold} vs ${opponent}` : gold,
      tone: lane.goldDiff10 >= 0 ? "good" : "bad",
    });
  }
  return tiles;
}

/** The filled width of a tile's meter in per cent: a sliver of 2 at least, full at most. */
export const meterWidth = (meter: number): number =>
  Math.max(2, Math.min(1, Number.isFinite(meter) ? meter : 0) * 100);

export const kdaRatio = kdaText;

/** Where a death sits on the track, in per cent of the game's length. */
export const deathTrackPlace = (time: string, durationMin: number): number =>
  Math.min(100, (parseClock(time) / Math.max(1, durationMin)) * 100);

export const killerText = (death: FactDeath): string =>
  death.enemiesInvolved > 1
    ? `${death.killer} + ${death.enemiesInvolved - 1} more`
    : `${death.killer} (solo)`;

export const lostWhileDeadText = (facts: MatchFacts): string =>
  facts.objectivesLostWhileDead.map((o) => `${o.what} (${o.time})`).join(", ");

export const unspentGoldText = (facts: MatchFacts): string =>
  facts.unspentGold.map((u) => `${formatCount(u.peak)}g from ${u.from} to ${u.to}`).join("; ");

/** The two parts of an objective bar in per cent; a part only for a count above 0. */
export function objectiveShares(ally: number, enemy: number): { ally: number; enemy: number } {
  const total = Math.max(0, ally) + Math.max(0, enemy);
  if (total === 0) return { ally: 0, enemy: 0 };
  return { ally: (Math.max(0, ally) / total) * 100, enemy: (Math.max(0, enemy) / total) * 100 };
}
