// How a player's ranks read and look: rank texts, emblem addresses, one badge per ranked queue,
// and the labelled figure tiles of the profile headers.
import type { ComponentChildren } from "preact";
import type { RankedQueue } from "../shared/matchHistory";
import { assetMirrorOrigin } from "../shared/deployment";
import { figure, formatPlain, roundHalfUp } from "../shared/numberFormats";
import { isRecord } from "../shared/records";

/** Tiers that read "Unranked". */
export const unrankedNames: ReadonlySet<string> = new Set(["NONE", ""]);

export const rankedQueueNames: Readonly<Record<string, string>> = {
  RANKED_SOLO_5x5: "Solo/Duo",
  RANKED_FLEX_SR: "Flex",
};

const apexTiers = new Set(["MASTER", "GRANDMASTER", "CHALLENGER"]);

/** The client's text, or "" when a field is missing or not a text. */
const text = (value: unknown): string => (typeof value === "string" ? value : "");
const count = (value: unknown): number => Math.max(0, Math.round(figure(value) ?? 0));

export function isRankedTier(tier: unknown): boolean {
  return !unrankedNames.has(text(tier));
}

/** "Gold II", "Master", or "Unranked". */
export function formatTier(tier: unknown, division?: unknown): string {
  const t = text(tier);
  if (unrankedNames.has(t)) return "Unranked";
  const name = t.charAt(0) + t.slice(1).toLowerCase();
  const d = text(division);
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
  const t = text(tier);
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
const tierClass = (tier: unknown): string => `tier-${emblemKey(tier).replace(/[^a-z0-9-]/g, "")}`;

/** The client names two ranked queues; more badges than that would be a garbled answer. */
const maxRankBadges = 4;

function hideImage(event: Event) {
  (event.currentTarget as HTMLImageElement).style.visibility = "hidden";
}

function RankBadge(props: { rank: RankedQueue; showPeaks: boolean }) {
  const { rank } = props;
  const queue = text(rank.queueType);
  const wins = count(rank.wins);
  const losses = count(rank.losses);
  const peaks = props.showPeaks ? formatPeaks(rank) : null;
  return (
    <div class={`rank ${tierClass(rank.tier)}`}>
      <img
        class="rank-emblem"
        src={emblemUrl(rank.tier)}
        width={56}
        height={56}
        alt=""
        onError={hideImage}
      />
      <div>
        <div class="small muted">{rankedQueueNames[queue] ?? queue}</div>
        <div class="rank-tier">{formatRank(rank)}</div>
        {wins + losses > 0 && (
          <div class="small muted">
            {wins}W {losses}L · {roundHalfUp((100 * wins) / (wins + losses))}%
          </div>
        )}
        {peaks && <div class="small muted rank-peak">{peaks}</div>}
      </div>
    </div>
  );
}

export function RankBadges(props: { ranks: RankedQueue[]; showPeaks?: boolean }) {
  return (
    <div class="ranks">
      {props.ranks
        .filter(isRecord)
        .slice(0, maxRankBadges)
        .map((rank, i) => (
          <RankBadge key={i} rank={rank} showPeaks={props.showPeaks ?? false} />
        ))}
    </div>
  );
}

export function StatTile(props: {
  label: ComponentChildren;
  value: ComponentChildren;
  sub?: ComponentChildren;
}) {
  const { sub } = props;
  return (
    <div class="stat-tile">
      <div class="stat-label">{props.label}</div>
      <div class="stat-value">{props.value}</div>
      {sub != null && sub !== "" && <div class="stat-sub">{sub}</div>}
    </div>
  );
}
