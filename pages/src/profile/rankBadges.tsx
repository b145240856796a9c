// How a player's ranks look: one badge per ranked queue (its texts and emblem from rankTexts.ts),
// and the labelled figure tiles of the profile headers.
import type { ComponentChildren } from "preact";
import type { RankedQueue } from "../shared/stats/matchHistory";
import { figure, roundHalfUp } from "../shared/ui/numberFormats";
import { isRecord, textOf } from "../shared/basics/records";
import { emblemUrl, formatPeaks, formatRank, rankedQueueNames, tierClass } from "./rankTexts";

/** A count of the client's record: a whole number of at least 0, else 0. */
const count = (value: unknown): number => Math.max(0, Math.round(figure(value) ?? 0));

/** The client names two ranked queues; more badges than that would be a garbled answer. */
const maxRankBadges = 4;

function hideImage(event: Event) {
  (event.currentTarget as HTMLImageElement).style.visibility = "hidden";
}

function RankBadge(props: { rank: RankedQueue; showPeaks: boolean }) {
  const { rank } = props;
  const queue = textOf(rank.queueType);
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
