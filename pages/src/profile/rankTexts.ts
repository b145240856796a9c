// How a player's ranks read: the rank texts and the emblem of a tier.
import type { RankedQueue } from "../shared/stats/matchHistory";
import { formatPlain } from "../shared/ui/numberFormats";
import { textOf } from "../shared/basics/records";
import { assetMirrorOrigin } from "../shared/host/deployment";

/** Tiers that read "Unranked". */
export const unrankedNames: ReadonlySet<string> = new Set(["NONE", ""]);

export const rankedQueueNames: Readonly<Record<string, string>> = {
  RANKED_SOLO_5x5: "Solo/Duo",
  RANKED_FLEX_SR: "Flex",
};

const apexTiers = new Set(["MASTER", "GRANDMASTER", "CHALLENGER"]);

export function isRankedTier(tier: unknown): boolean {
  return !unrankedNames.has(textOf(tier));
}

/** "Gold II", "Master", or "Unranked". */
export function formatTier(tier: unknown, division?: unknown): string {
  const t = textOf(tier);
  if (unrankedNames.has(t)) return "Unranked";
  const name = t.charAt(0) + t.slice(1).toLowerCase();
  const d = textOf(division);
  return apexTiers.has(t) || d === "" || d === "NA" ? name : `${name} ${d}`;
}

export function formatRank(rank: RankedQueue): string {
  if (!isRankedTier(rank.tier)) return "Unranked";
  return `${formatTier(rank.tier, rank.division)} · ${formatPlain(rank.leaguePoints)} LP`;
}

/** "Peak Gold I · Last season Silver II", either part alone, or null without both. */
export function formatPeaks(rank: RankedQueue): string | null {
  const parts: string[] = [];
  if (isRankedTier(rank.highestTier)) {
    parts.push(`Peak ${formatTier(rank.highestTier, rank.highestDivision)}`);
  }
  const { previousSeasonHighestTier: seasonHigh, previousSeasonEndTier: seasonEnd } = rank;
  if (isRankedTier(seasonHigh)) {
    parts.push(`Last season ${formatTier(seasonHigh, rank.previousSeasonHighestDivision)}`);
  } else if (isRankedTier(seasonEnd)) {
    parts.push(`Last season ${formatTier(seasonEnd, rank.previousSeasonEndDivision)}`);
  }
  return parts.length > 0 ? parts.join(" · ") : null;
}

export function emblemKey(tier: unknown): string {
  const t = textOf(tier);
  return unrankedNames.has(t) ? "unranked" : t.toLowerCase();
}

/** The emblem image of a tier on the community asset mirror. */
export function emblemUrl(tier: unknown): string {
  return (
    `${assetMirrorOrigin}/latest/plugins/rcp-fe-lol-shared-components/global/default/` +
    `${encodeURIComponent(emblemKey(tier))}.png`
  );
}

/** A class name made of the emblem key, safe whatever the tier text holds. */
export const tierClass = (tier: unknown): string =>
  `tier-${emblemKey(tier).replace(/[^a-z0-9-]/g, "")}`;
