// Tier list: which queues are offered, which rows are ranked, their scores and their tiers.
import type { ChampionStatsRow, HealthReport, QueueHealth } from "../shared/stats/statsTypes";
import { aramQueue, rankedSoloQueue, swiftplayQueue } from "../shared/stats/statsApi";
import { figure } from "../shared/ui/numberFormats";
import { isRecord } from "../shared/basics/records";
import { smoothedWinRate } from "./pickAdvice";

export type Tier = "S+" | "S" | "A" | "B" | "C" | "D";

export interface TierRow extends ChampionStatsRow {
  score: number;
  tier: Tier;
}

export const tierMinGames = 20;
export const tierFallbackMinGames = 10;
export const tierMinPickRate = 0.005;
export const tierRowTarget = 30;
export const tierPriorWeight = 200;
export const tierPickRateCap = 0.15;
export const tierPickRateWeight = 20;
export const tierQueueMinMatches = 300;

export const tierShares: readonly (readonly [Tier, number])[] = [
  ["S+", 0.05],
  ["S", 0.15],
  ["A", 0.25],
  ["B", 0.3],
  ["C", 0.15],
];

export const tierQueueOptions = [
  { value: String(rankedSoloQueue), label: "Ranked" },
  { value: String(swiftplayQueue), label: "Swiftplay" },
  { value: String(aramQueue), label: "ARAM" },
] as const;

export const tierPositionOptions = [
  { value: "ALL", label: "All" },
  { value: "TOP", label: "Top" },
  { value: "JUNGLE", label: "Jungle" },
  { value: "MIDDLE", label: "Mid" },
  { value: "BOTTOM", label: "Bot" },
  { value: "UTILITY", label: "Support" },
] as const;

export const tierPositionNames: Readonly<Record<string, string>> = {
  TOP: "Top",
  JUNGLE: "Jungle",
  MIDDLE: "Mid",
  BOTTOM: "Bot",
  UTILITY: "Support",
};

/** A number that orders patches: 14.23.1 gives 14023001, so 14.9 comes before 14.10. */
export function patchOrderKey(patch: string): number {
  return patch.split(".").reduce((key, part) => key * 1000 + Number(part), 0);
}

/** The entries of a health report that name a queue and a patch; none when it holds no list. */
function queueEntries(report: HealthReport | null): QueueHealth[] {
  const queues: unknown = isRecord(report) ? report.queues : undefined;
  if (!Array.isArray(queues)) return [];
  return queues.filter(
    (entry): entry is QueueHealth =>
      isRecord(entry) && typeof entry.queue === "number" && typeof entry.patch === "string",
  );
}

/** The queue values to offer: Ranked always, others with enough matches on their newest patch. */
export function availableTierQueues(report: HealthReport | null): string[] {
  const newest = new Map<number, QueueHealth>();
  for (const entry of queueEntries(report)) {
    const held = newest.get(entry.queue);
    if (!held || patchOrderKey(entry.patch) > patchOrderKey(held.patch)) {
      newest.set(entry.queue, entry);
    }
  }
  return tierQueueOptions
    .map((option) => option.value)
    .filter(
      (value) =>
        value === String(rankedSoloQueue) ||
        (figure(newest.get(Number(value))?.matches) ?? 0) >= tierQueueMinMatches,
    );
}

function rankedSet(rows: readonly ChampionStatsRow[]): ChampionStatsRow[] {
  const eligible = rows.filter((r) => r.games >= tierMinGames);
  const preferred = eligible.filter((r) => r.pickRate >= tierMinPickRate);
  if (preferred.length >= tierRowTarget) return preferred;
  if (eligible.length >= tierRowTarget) return eligible;
  return rows.filter((r) => r.games >= tierFallbackMinGames);
}

export function tierScore(row: ChampionStatsRow): number {
  const popularity = tierPickRateWeight * Math.min(row.pickRate, tierPickRateCap);
  return 100 * smoothedWinRate(row, tierPriorWeight) + popularity;
}

/** The ranked rows, best first, each with its score and tier. */
export function assignTiers(rows: readonly ChampionStatsRow[]): TierRow[] {
  const scored = rankedSet(rows).map((row, index) => ({ row, index, score: tierScore(row) }));
  scored.sort((a, b) => b.score - a.score || a.index - b.index);
  const tiers: Tier[] = scored.map(() => "D");
  let start = 0;
  for (const [tier, share] of tierShares) {
    const count = Math.max(1, Math.round(share * scored.length));
    for (let i = start; i < Math.min(start + count, scored.length); i++) tiers[i] = tier;
    start += count;
  }
  return scored.map(({ row, score }, i) => ({ ...row, score, tier: tiers[i] }));
}
