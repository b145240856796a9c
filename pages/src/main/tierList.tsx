// The Tier list tab: champions of the chosen queue and position sorted into six tiers.
import { useMemo, useRef, useState } from "preact/hooks";
import { Boundary } from "../shared/ui/errorBoundary";
import { championIconUrl, type StaticData } from "../shared/staticData/staticData";
import {
  aramQueue,
  fetchChampionsWithPatches,
  fetchHealth,
  patchLabel,
  rankedSoloQueue,
} from "../shared/stats/statsApi";
import { statsUnreachable } from "../shared/stats/statsRequest";
import { isUnreachable } from "../shared/stats/statsRequest";
import type { ChampionStatsRow } from "../shared/stats/statsTypes";
import { formatCount, formatPercentMathRound } from "../shared/ui/numberFormats";
import { StatsUnreachableNotice } from "../shared/stats/tryAgain";
import { useLoad } from "../shared/ui/useLoad";
import { EmptyState, LargeTitle, Segmented } from "../shared/ui/blocks";
import {
  type TierRow,
  assignTiers,
  availableTierQueues,
  tierPositionNames,
  tierPositionOptions,
  tierQueueOptions,
} from "./tierListModel";

const rankedValue = String(rankedSoloQueue);
const aramValue = String(aramQueue);

function subtitle(patches: string[]): string {
  if (patches.length >= 2)
    return `From games on ${patchLabel(patches)}: the new patch is still filling in`;
  return `From games Brindleway has collected on ${patchLabel(patches) || "this patch"}`;
}

const everyQueue = tierQueueOptions.map((option) => option.value);

/** The queues to offer, from a health report read once per visit; every queue while the
 * service cannot be reached (the choice stays, and each list says if it failed), and the
 * report asked again with `retry`. */
function useOfferedQueues(): [string[], () => void] {
  const { outcome, retry } = useLoad(fetchHealth, []);
  if (outcome === null) return [[rankedValue], () => undefined];
  const report = outcome.ok ? outcome.value : statsUnreachable;
  if (isUnreachable(report)) return [everyQueue, () => void retry()];
  return [availableTierQueues(report), () => undefined];
}

interface ChampionList {
  champions: ChampionStatsRow[] | null;
  patches: string[];
  unreachable: boolean;
}

/** The rows of one queue and position; only the answer to the latest request is applied. The
 * second value asks again and gives whether the service answered. The patches of the last
 * list that came stay while another is read or could not be had. */
function useChampionList(
  queue: string,
  position: string | undefined,
): [ChampionList, () => Promise<boolean>] {
  const statsQueue = queue === rankedValue ? undefined : Number(queue);
  const { outcome, loading, retry } = useLoad(
    () => fetchChampionsWithPatches(position, statsQueue),
    [queue, position],
  );
  const answer = outcome === null || !outcome.ok ? statsUnreachable : outcome.value;
  const patches = useRef<string[]>([]);
  if (!loading && !isUnreachable(answer)) patches.current = answer.patches;
  const list =
    loading || outcome === null
      ? { champions: null, patches: patches.current, unreachable: false }
      : isUnreachable(answer)
        ? { champions: null, patches: patches.current, unreachable: true }
        : { ...answer, unreachable: false };
  const again = async () => {
    const got = await retry();
    return got !== null && got.ok && !isUnreachable(got.value);
  };
  return [list, again];
}

export function TierListTab(props: { data: StaticData }) {
  const [chosen, setQueue] = useState(rankedValue);
  const [position, setPosition] = useState("ALL");
  const [offered, retryQueues] = useOfferedQueues();
  // A queue no longer offered falls back to ranked.
  const queue = offered.includes(chosen) ? chosen : rankedValue;
  const aram = queue === aramValue;
  const asked = aram || position === "ALL" ? undefined : position;
  const [{ champions, patches, unreachable }, retryList] = useChampionList(queue, asked);
  const retry = () => {
    retryQueues();
    return retryList();
  };
  const rows = useMemo(() => (champions ? assignTiers(champions) : []), [champions]);
  const queueOptions = tierQueueOptions.filter((o) => offered.includes(o.value));

  // Without the service no games stand behind the list: the subtitle is left out, and the
  // notice below says what failed.
  return (
    <>
      <LargeTitle
        title="Tier list"
        subtitle={unreachable ? undefined : subtitle(patches)}
        accessory={
          queueOptions.length > 1 && (
            <Segmented value={queue} options={queueOptions} onChange={setQueue} />
          )
        }
      />
      {!aram && (
        <div class="tier-roles">
          <Segmented value={position} options={tierPositionOptions} onChange={setPosition} />
        </div>
      )}
      {unreachable ? (
        <StatsUnreachableNotice retry={retry} />
      ) : champions === null ? (
        <p class="muted">Loading…</p>
      ) : rows.length === 0 ? (
        <EmptyState
          icon="game"
          title="Not enough games yet"
          text="This list fills in as more matches are collected for this mode."
        />
      ) : (
        <Boundary what="the tier list">
          <TierTable rows={rows} data={props.data} aram={aram} allView={position === "ALL"} />
        </Boundary>
      )}
    </>
  );
}

function TierTable(props: { rows: TierRow[]; data: StaticData; aram: boolean; allView: boolean }) {
  const { rows, data, aram } = props;
  const showPosition = props.allView && !aram;
  return (
    <div class="card tier-card">
      <table class="tier-table">
        <thead>
          <tr>
            <th>#</th>
            <th class="left">Champion</th>
            <th>Tier</th>
            <th>Win</th>
            <th>Pick</th>
            {!aram && <th>Ban</th>}
            <th>Games</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row, index) => {
            const champion = data.championsByKey.get(row.championId);
            if (!champion) return null;
            const positionName =
              showPosition && Object.hasOwn(tierPositionNames, row.position)
                ? tierPositionNames[row.position]
                : undefined;
            return (
              <tr key={`${row.championId}-${row.position}`}>
                <td class="muted">{index + 1}</td>
                <td class="left">
                  <div class="tier-champ">
                    <img
                      src={championIconUrl(data.version, champion.id)}
                      width={30}
                      height={30}
                      alt=""
                    />
                    <span>
                      {champion.name}
                      {positionName && <span class="muted small"> · {positionName}</span>}
                    </span>
                  </div>
                </td>
                <td>
                  <span class={`tier-badge t-${row.tier.replace("+", "plus")}`}>{row.tier}</span>
                </td>
                <td class={row.winRate >= 0.5 ? "wr-up" : "wr-down"}>
                  {formatPercentMathRound(row.winRate)}
                </td>
                <td>{formatPercentMathRound(row.pickRate)}</td>
                {!aram && <td>{formatPercentMathRound(row.banRate)}</td>}
                <td class="muted">{formatCount(row.games)}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
